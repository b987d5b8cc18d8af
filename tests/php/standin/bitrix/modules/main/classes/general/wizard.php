<?php
// Stand-in for the CMS's wizard framework: the step base class, the wizard
// object with its variables, and the engine that moves between steps.
//
// The engine keeps, between requests, what a real wizard page carries in its
// form: the current step, the step links of the page shown, the variables and
// the fields shown (state "wizard" of the state folder). A request either
// starts the wizard anew or posts the shown form with one of its buttons.

require_once($_SERVER["DOCUMENT_ROOT"] . "/bitrix/standin/state.php");

class CWizardStep
{
    public $content = "";

    private $stepID = "";
    private $title = "";
    private $nextStepID = null;
    private $prevStepID = null;
    private $cancelStepID = null;
    private $cancelCaption = null;
    private $errors = array();
    private $wizard = null;

    public function InitStep()
    {
    }

    public function ShowStep()
    {
    }

    public function OnPostForm()
    {
    }

    public function SetStepID($stepID)
    {
        $this->stepID = $stepID;
    }

    public function GetStepID()
    {
        return $this->stepID;
    }

    public function SetTitle($title)
    {
        $this->title = $title;
    }

    public function GetTitle()
    {
        return $this->title;
    }

    public function SetNextStep($stepID)
    {
        $this->nextStepID = $stepID;
    }

    public function GetNextStepID()
    {
        return $this->nextStepID;
    }

    public function SetPrevStep($stepID)
    {
        $this->prevStepID = $stepID;
    }

    public function GetPrevStepID()
    {
        return $this->prevStepID;
    }

    public function SetCancelStep($stepID)
    {
        $this->cancelStepID = $stepID;
    }

    public function GetCancelStepID()
    {
        return $this->cancelStepID;
    }

    public function SetCancelCaption($caption)
    {
        $this->cancelCaption = $caption;
    }

    public function GetCancelCaption()
    {
        return $this->cancelCaption;
    }

    public function SetError($text, $code = false)
    {
        $this->errors[] = array($text, $code);
    }

    // Every error as (text, code).
    public function GetErrors()
    {
        return $this->errors;
    }

    public function SetWizard($wizard)
    {
        $this->wizard = $wizard;
    }

    public function GetWizard()
    {
        return $this->wizard;
    }

    public function ShowCheckboxField($name, $value, $attributes = array())
    {
        $wizard = $this->GetWizard();
        $checked = strval($wizard->GetVar($name, true)) === strval($value);
        $wizard->RecordField($name, "checkbox", $value, $checked, isset($attributes["disabled"]));
        return "<input type=\"checkbox\" name=\"" . StandinHtml($wizard->GetRealName($name)) . "\" value=\"" . StandinHtml($value) . "\""
            . ($checked ? " checked=\"checked\"" : "") . StandinAttributes($attributes) . " />";
    }

    public function ShowHiddenField($name, $value, $attributes = array())
    {
        $wizard = $this->GetWizard();
        $wizard->RecordField($name, "hidden", $value, true, false);
        return "<input type=\"hidden\" name=\"" . StandinHtml($wizard->GetRealName($name)) . "\" value=\"" . StandinHtml($value) . "\""
            . StandinAttributes($attributes) . " />";
    }

    public function ShowInputField($type, $name, $attributes = array())
    {
        $wizard = $this->GetWizard();
        $value = strval($wizard->GetVar($name, true));
        $wizard->RecordField($name, $type, $value, true, isset($attributes["disabled"]));
        return "<input type=\"" . StandinHtml($type) . "\" name=\"" . StandinHtml($wizard->GetRealName($name)) . "\" value=\"" . StandinHtml($value) . "\""
            . StandinAttributes($attributes) . " />";
    }
}

function StandinHtml($text)
{
    return str_replace(array("&", "<", ">", "\"", "'"), array("&amp;", "&lt;", "&gt;", "&quot;", "&#039;"), strval($text));
}

function StandinAttributes($attributes)
{
    $html = "";
    foreach ($attributes as $name => $value) {
        $html .= " " . StandinHtml($name) . "=\"" . StandinHtml($value) . "\"";
    }
    return $html;
}

class CWizardPackage
{
    public $path;
    public $identifier;

    public function __construct($identifier, $path)
    {
        $this->identifier = $identifier;
        $this->path = $path;
    }
}

class CWizard
{
    // Names the engine's form and buttons carry: a page must ask for them.
    const FORM_NAME = "standin_wizard_form";
    const VAR_PREFIX = "__wiz_";
    const BUTTONS = array("next" => "standin_next", "prev" => "standin_prev", "cancel" => "standin_cancel", "finish" => "standin_finish");

    public $package;

    private $vars = array();
    private $defaultVars = array();
    private $steps = array();
    private $currentStepID = null;
    private $pressedButton = null;
    private $shownFields = array();

    // "vendor:name" is the wizard in /bitrix/wizards/vendor/name.
    public function __construct($identifier)
    {
        $parts = explode(":", $identifier, 2);
        $path = (count($parts) == 2) ? "/bitrix/wizards/" . $parts[0] . "/" . $parts[1] : "/bitrix/wizards/" . $identifier;
        $this->package = new CWizardPackage($identifier, $path);
    }

    public function GetPath()
    {
        return $this->package->path;
    }

    public function IncludeWizardLang($relativePath = "", $lang = false)
    {
        if ($lang === false) {
            $lang = LANGUAGE_ID;
        }
        StandinRecord("wizard_lang", $lang . "/" . $relativePath);
        __IncludeLang($_SERVER["DOCUMENT_ROOT"] . $this->package->path . "/lang/" . $lang . "/" . $relativePath);
    }

    public function GetVar($name, $useDefault = false)
    {
        if (array_key_exists($name, $this->vars)) {
            return $this->vars[$name];
        }
        if ($useDefault && array_key_exists($name, $this->defaultVars)) {
            return $this->defaultVars[$name];
        }
        return null;
    }

    public function SetVar($name, $value)
    {
        $this->vars[$name] = $value;
    }

    public function SetDefaultVar($name, $value)
    {
        $this->defaultVars[$name] = $value;
    }

    public function SetDefaultVars($values)
    {
        foreach ($values as $name => $value) {
            $this->SetDefaultVar($name, $value);
        }
    }

    public function GetVarPrefix()
    {
        return self::VAR_PREFIX;
    }

    public function GetRealName($name)
    {
        return self::VAR_PREFIX . $name;
    }

    public function GetFormName()
    {
        return self::FORM_NAME;
    }

    public function GetNextButtonID()
    {
        return self::BUTTONS["next"];
    }

    public function GetPrevButtonID()
    {
        return self::BUTTONS["prev"];
    }

    public function GetCancelButtonID()
    {
        return self::BUTTONS["cancel"];
    }

    public function GetFinishButtonID()
    {
        return self::BUTTONS["finish"];
    }

    public function IsNextButtonClick()
    {
        return $this->pressedButton == "next";
    }

    public function IsPrevButtonClick()
    {
        return $this->pressedButton == "prev";
    }

    public function IsCancelButtonClick()
    {
        return $this->pressedButton == "cancel";
    }

    public function IsFinishButtonClick()
    {
        return $this->pressedButton == "finish";
    }

    public function GetCurrentStepID()
    {
        return $this->currentStepID;
    }

    public function GetCurrentStep()
    {
        return isset($this->steps[$this->currentStepID]) ? $this->steps[$this->currentStepID] : null;
    }

    public function RecordField($name, $type, $value, $checked, $disabled)
    {
        $this->shownFields[$name] = array(
            "name" => $this->GetRealName($name),
            "type" => $type,
            "value" => strval($value),
            "checked" => $checked,
            "disabled" => $disabled,
        );
    }

    // The engine. $restart starts the wizard at its first step; otherwise
    // $button ("next", "prev", "cancel", "finish" or null) and $post (the form's
    // fields by their real names) are the form sent from the page shown last.
    public function Run($restart, $button, $post)
    {
        $state = $restart ? array() : StandinReadValue("wizard", array());
        $this->vars = isset($state["vars"]) ? $state["vars"] : array();
        $links = isset($state["links"]) ? $state["links"] : array();
        $shownBefore = isset($state["fields"]) ? $state["fields"] : array();

        $description = $this->LoadDescription();
        $this->LoadSteps($description["STEPS"]);
        $this->currentStepID = isset($state["current"]) ? $state["current"] : $this->FirstStepID();

        $step = $this->GetCurrentStep();
        if (!$restart && $button !== null && isset(self::BUTTONS[$button])) {
            $this->TakePost($shownBefore, $post);
            $this->pressedButton = $button;
            $step->OnPostForm();
            if (!$step->GetErrors()) {
                $target = isset($links[$button]) ? $links[$button] : null;
                if ($target !== null && isset($this->steps[$target])) {
                    $this->currentStepID = $target;
                    $step = $this->steps[$target];
                }
            }
        }

        $step->ShowStep();
        $page = array(
            "current" => $this->currentStepID,
            "title" => $step->GetTitle(),
            "content" => $step->content,
            "errors" => $step->GetErrors(),
            "cancel_caption" => $step->GetCancelCaption(),
            "links" => array(
                "next" => $step->GetNextStepID(),
                "prev" => $step->GetPrevStepID(),
                "cancel" => $step->GetCancelStepID(),
            ),
            "vars" => $this->vars,
            "fields" => $this->shownFields,
            "description" => $description,
        );
        StandinWriteValue("wizard", $page);
        return $this->RenderPage($page);
    }

    private function LoadDescription()
    {
        $folder = $_SERVER["DOCUMENT_ROOT"] . $this->package->path;
        __IncludeLang($folder . "/lang/" . LANGUAGE_ID . "/.description.php");
        $arWizardDescription = array();
        include($folder . "/.description.php");
        return $arWizardDescription;
    }

    private function LoadSteps($classes)
    {
        $folder = $_SERVER["DOCUMENT_ROOT"] . $this->package->path;
        __IncludeLang($folder . "/lang/" . LANGUAGE_ID . "/wizard.php");
        include_once($folder . "/wizard.php");
        foreach ($classes as $class) {
            $step = new $class();
            $step->SetWizard($this);
            $step->InitStep();
            $this->steps[$step->GetStepID()] = $step;
        }
    }

    private function FirstStepID()
    {
        foreach ($this->steps as $stepID => $step) {
            return $stepID;
        }
        return null;
    }

    // As a browser sends a form: a field shown and not sent (an unticked box) becomes empty.
    private function TakePost($shownBefore, $post)
    {
        $prefixLength = strlen(self::VAR_PREFIX);
        foreach ($shownBefore as $name => $field) {
            $this->vars[$name] = "";
        }
        foreach ($post as $realName => $value) {
            if (strncmp($realName, self::VAR_PREFIX, $prefixLength) == 0) {
                $this->vars[substr($realName, $prefixLength)] = $value;
            }
        }
    }

    private function RenderPage($page)
    {
        $html = "<!DOCTYPE html>\n<html><head><meta charset=\"" . StandinHtml(LANG_CHARSET) . "\" />"
            . "<title>" . StandinHtml($page["title"]) . "</title>\n"
            // The CMS's browser helpers (request helper, wait indicator), as its admin pages carry them.
            . "<script type=\"text/javascript\" src=\"/bitrix/js/standin/cms_browser.js\"></script>\n"
            // A plain wizard window, for looking at the pages in a browser.
            . "<style type=\"text/css\">body {margin: 16px; font: 13px sans-serif; background: #F2F4F8;}"
            . " form {width: 860px; padding: 4px 16px 12px; border: 1px solid #BDC6E0; background: #FFFFFF;}"
            . " form h2 {font-size: 17px;} .standin-buttons {margin-top: 16px; text-align: right;}</style>\n"
            . "</head><body>\n"
            // The form goes back to this page without the query of the first request (?restart=1).
            . "<form name=\"" . self::FORM_NAME . "\" method=\"post\" action=\"" . StandinHtml(isset($_SERVER["SCRIPT_NAME"]) ? $_SERVER["SCRIPT_NAME"] : "") . "\">\n"
            . "<input type=\"hidden\" name=\"wizard\" value=\"" . StandinHtml($this->package->identifier) . "\" />\n"
            . "<h2>" . StandinHtml($page["title"]) . "</h2>\n";
        foreach ($page["errors"] as $error) {
            $html .= "<div class=\"standin-error\" data-code=\"" . StandinHtml($error[1]) . "\" style=\"color: red;\">" . $error[0] . "</div>\n";
        }
        $html .= "<div class=\"standin-content\">" . $page["content"] . "</div>\n<div class=\"standin-buttons\">";
        $labels = array("prev" => "&lt; Back", "next" => "Next &gt;", "cancel" => StandinHtml($page["cancel_caption"] !== null ? $page["cancel_caption"] : "Cancel"));
        foreach ($labels as $button => $label) {
            if ($page["links"][$button] !== null) {
                $id = self::BUTTONS[$button];
                $html .= "<button type=\"submit\" name=\"" . $id . "\" id=\"" . $id . "\" value=\"" . $button . "\">" . $label . "</button> ";
            }
        }
        return $html . "</div>\n</form>\n</body></html>\n";
    }
}
