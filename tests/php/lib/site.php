<?php
// A stand-in site in a temporary folder: the CMS and module stand-in of
// tests/php/standin as its document root, the wizard installed below
// /bitrix/wizards/, and a PHP process per request, as a web server runs them.

require_once(__DIR__ . "/wizard_tree.php");
require_once(__DIR__ . "/release.php");

const STANDIN_FOLDER = __DIR__ . "/../standin";
const TEST_MOMENT = "2011-03-13 07:06:40";

class StandinSite
{
    public $root;
    public $wizardFolder;
    public $wizardPath;
    public $identifier;
    public $charset;
    // Bytes a test keeps between putting something wrong and putting it right.
    public $kept = null;
    // When set, a request may end with a PHP error (a test of how the scripts answer then).
    public $allowPhpErrors = false;
    // Settings of PHP for every request of the site (name => value).
    public $ini = array();
    private $lastPage = null;
    private $sessionToken = null;

    // $config: settings of state/site.json (see standin/bitrix/standin/state.php).
    public function __construct($config = array(), $moment = TEST_MOMENT)
    {
        $this->root = sys_get_temp_dir() . "/kladr-php-site-" . getmypid() . "-" . bin2hex(random_bytes(4));
        CopyTree(STANDIN_FOLDER, $this->root);
        MakeFolder($this->StateFolder());
        $this->Configure($config);
        $this->wizardFolder = InstallWizard($this->root . "/bitrix/wizards", $moment);
        $this->wizardPath = substr($this->wizardFolder, strlen($this->root));
        $this->identifier = str_replace("/", ":", substr($this->wizardPath, strlen("/bitrix/wizards/")));
    }

    public function __destruct()
    {
        if (getenv("PHP_TEST_KEEP_SITES") === false) {
            RemoveTree($this->root);
        }
    }

    public function StateFolder()
    {
        return $this->root . "/bitrix/standin/state";
    }

    public function Configure($changes)
    {
        $file = $this->StateFolder() . "/site.json";
        $config = is_file($file) ? json_decode(file_get_contents($file), true) : array();
        $config = array_replace_recursive($config, $changes);
        file_put_contents($file, json_encode($config, JSON_PRETTY_PRINT));
        $this->charset = isset($config["charset"]) ? $config["charset"] : "UTF-8";
    }

    // A text of the tests (UTF-8) as the site holds it.
    public function Text($utf8)
    {
        return strcasecmp($this->charset, "UTF-8") == 0 ? $utf8 : mb_convert_encoding($utf8, $this->charset, "UTF-8");
    }

    public function Fields($utf8Fields)
    {
        return array_map(array($this, "Text"), $utf8Fields);
    }

    public function PutRelease($release)
    {
        $release->WriteTo($this->wizardFolder . "/source");
    }

    // The module's data: regions (CODE, NAME, SOCR in the site's charset, LAST_UPDATE),
    // the type names list and the size it reports.
    public function SetModule($regions, $socrbase = array(), $tablesSize = 0)
    {
        $this->WriteState("module", array("regions" => $regions, "socrbase" => $socrbase, "deleted_regions" => array(), "tables_size" => $tablesSize));
    }

    public function ModuleRegion($code, $utf8Name, $utf8Socr, $lastUpdate)
    {
        return array("CODE" => $code . "00000000000", "NAME" => $this->Text($utf8Name), "SOCR" => $this->Text($utf8Socr), "LAST_UPDATE" => $lastUpdate);
    }

    public function Module()
    {
        return $this->ReadState("module", array());
    }

    // Every call the module received, in order: array(method, arguments...).
    public function ModuleCalls()
    {
        return $this->Records("module_calls");
    }

    public function ForgetModuleCalls()
    {
        @unlink($this->StateFolder() . "/module_calls.log");
    }

    public function Session()
    {
        $file = $this->StateFolder() . "/sess_standin";
        if (!is_file($file) || filesize($file) == 0) {
            return array();
        }
        return unserialize(file_get_contents($file));
    }

    // Writes the session; a run in it is also kept in upload/run.dat, as step 2's
    // post keeps it, unless $asStep2Left is false (a copy of the session that a
    // request read before a new run was made).
    public function SetSession($values, $asStep2Left = true)
    {
        file_put_contents($this->StateFolder() . "/sess_standin", serialize($values));
        if ($asStep2Left && isset($values["wzkladr_run_id"]) && is_dir($this->wizardFolder . "/upload")) {
            file_put_contents($this->wizardFolder . "/upload/run.dat", $values["wzkladr_run_id"]);
        }
    }

    public function ChangeSession($changes)
    {
        $this->SetSession(array_replace($this->Session(), $changes));
    }

    public function Records($log)
    {
        $file = $this->StateFolder() . "/" . $log . ".log";
        $records = array();
        if (is_file($file)) {
            foreach (file($file, FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) as $line) {
                $records[] = unserialize(base64_decode($line));
            }
        }
        return $records;
    }

    public function ReadState($name, $default)
    {
        $file = $this->StateFolder() . "/" . $name . ".ser";
        return is_file($file) ? unserialize(file_get_contents($file)) : $default;
    }

    public function WriteState($name, $value)
    {
        file_put_contents($this->StateFolder() . "/" . $name . ".ser", serialize($value));
    }

    // One request to a script of the site; returns its output. Any PHP message
    // (warning, notice, deprecation) and any message key that no language file
    // defines fail the test.
    // $ini: settings of PHP for this request (name => value).
    public function Request($sitePath, $get = array(), $post = null, $ini = array())
    {
        return $this->Finish($this->Start($sitePath, $get, $post, $ini));
    }

    // A request started and left running: its PHP process, which Finish waits
    // for and Kill kills.
    public function Start($sitePath, $get = array(), $post = null, $ini = array())
    {
        $ini = array_replace(array("display_errors" => "stderr", "error_reporting" => E_ALL, "log_errors" => "0", "html_errors" => "0",
            "max_execution_time" => "0",
            // The CMS needs short open tags, and its pages (the wizard's too) open with "<?".
            "short_open_tag" => "1"), $this->ini, $ini);
        $command = array(PHP_BINARY);
        foreach ($ini as $name => $value) {
            $command[] = "-d";
            $command[] = $name . "=" . $value;
        }
        $command = array_merge($command, array($this->root . "/bitrix/standin/cli.php", $this->root, $sitePath, http_build_query($get)));
        if ($post !== null) {
            $command[] = http_build_query($post);
        }
        $process = proc_open($command, array(1 => array("pipe", "w"), 2 => array("pipe", "w")), $pipes);
        return array("process" => $process, "pipes" => $pipes, "path" => $sitePath, "get" => $get);
    }

    // Ends a request as a server does that kills it (SIGKILL): nothing of it runs on.
    public function Kill($request)
    {
        proc_terminate($request["process"], 9);
        fclose($request["pipes"][1]);
        fclose($request["pipes"][2]);
        proc_close($request["process"]);
    }

    // Waits until the request has stopped inside the module (site setting
    // "add_entry_pause"); fails when it ends instead.
    public function WaitForPause($request)
    {
        $flag = $this->StateFolder() . "/paused.flag";
        while (!is_file($flag)) {
            if (!$this->Running($request)) {
                Fail("the request ended without stopping inside the module: " . $this->Finish($request));
            }
            usleep(1000);
        }
    }

    // Whether the request's process still runs (its exit status is kept for Finish).
    public function Running(&$request)
    {
        $status = proc_get_status($request["process"]);
        if (!$status["running"] && !isset($request["status"])) {
            $request["status"] = $status["exitcode"];
        }
        return $status["running"];
    }

    // Lets a request stopped inside the module go on.
    public function Resume()
    {
        touch($this->StateFolder() . "/resume.flag");
    }

    // Waits for the end of a request; returns its output. Any PHP message
    // (warning, notice, deprecation) and any message key that no language file
    // defines fail the test.
    public function Finish($request)
    {
        $process = $request["process"];
        $pipes = $request["pipes"];
        $sitePath = $request["path"];
        $get = $request["get"];
        $output = stream_get_contents($pipes[1]);
        $errors = stream_get_contents($pipes[2]);
        fclose($pipes[1]);
        fclose($pipes[2]);
        $status = proc_close($process);
        if (isset($request["status"])) {
            $status = $request["status"];
        }
        if (($errors !== "" || $status != 0) && !$this->allowPhpErrors) {
            Fail("request $sitePath?" . http_build_query($get) . " ended with status $status:\n" . $errors . "\noutput: " . substr($output, 0, 2000));
        }
        $missing = $this->Records("missing_messages");
        if ($missing) {
            Fail("request $sitePath asked for messages that no language file defines: " . implode(", ", array_unique($missing)));
        }
        return $output;
    }

    // A request of the wizard's page to a server script: posted, with the session
    // token and the id of the session's run of the wizard.
    public function Script($name, $parameters, $ini = array())
    {
        return $this->Request($this->wizardPath . "/scripts/" . $name . ".php", array(), $parameters + $this->PageParameters(), $ini);
    }

    // The same request, started and left running (see Start).
    public function StartScript($name, $parameters, $ini = array())
    {
        return $this->Start($this->wizardPath . "/scripts/" . $name . ".php", array(), $parameters + $this->PageParameters(), $ini);
    }

    private function PageParameters()
    {
        $session = $this->Session();
        $parameters = array("sessid" => $this->SessionToken());
        if (isset($session["wzkladr_run_id"])) {
            $parameters["RUN_ID"] = $session["wzkladr_run_id"];
        }
        return $parameters;
    }

    // The token of the stand-in's one session, as the CMS's pages carry it.
    public function SessionToken()
    {
        if ($this->sessionToken === null) {
            $this->sessionToken = $this->RunInPage("echo bitrix_sessid();");
        }
        return $this->sessionToken;
    }

    // The wizard's first page.
    public function StartWizard()
    {
        $this->Request("/bitrix/standin/wizard_page.php", array("wizard" => $this->identifier, "restart" => 1));
        return $this->lastPage = $this->ReadState("wizard", null);
    }

    // Sends the form of the page shown last as a browser does, with $changes made
    // by the user (field name => value, null to untick or leave out), by the button
    // "next", "prev" or "cancel". Returns the page shown then.
    public function Press($button, $changes = array())
    {
        $page = $this->ReadState("wizard", null);
        $post = array("wizard" => $this->identifier);
        foreach ($page["fields"] as $name => $field) {
            $send = $field["type"] != "checkbox" || ($field["checked"] && !$field["disabled"]);
            if ($send) {
                $post[$field["name"]] = $field["value"];
            }
        }
        foreach ($changes as $name => $value) {
            if ($value === null) {
                unset($post["__wiz_" . $name]);
            } else {
                $post["__wiz_" . $name] = $value;
            }
        }
        $buttons = array("next" => "standin_next", "prev" => "standin_prev", "cancel" => "standin_cancel", "finish" => "standin_finish");
        $post[$buttons[$button]] = $button;
        $this->Request("/bitrix/standin/wizard_page.php", array(), $post);
        return $this->lastPage = $this->ReadState("wizard", null);
    }

    // Shows a step of the wizard directly, as a reload of its page does.
    public function ShowStepPage($stepID)
    {
        $state = $this->ReadState("wizard", array());
        $state["current"] = $stepID;
        $state["fields"] = array();
        $this->WriteState("wizard", $state);
        $this->Request("/bitrix/standin/wizard_page.php", array("wizard" => $this->identifier));
        return $this->lastPage = $this->ReadState("wizard", null);
    }

    // Runs PHP code inside a page of the site, after the CMS's prolog; returns its output.
    public function RunInPage($code)
    {
        $file = "/bitrix/standin/probe_" . bin2hex(random_bytes(4)) . ".php";
        file_put_contents($this->root . $file, "<?php\nrequire_once(\$_SERVER[\"DOCUMENT_ROOT\"] . \"/bitrix/modules/main/include/prolog_before.php\");\n" . $code . "\n");
        try {
            return $this->Request($file);
        } finally {
            unlink($this->root . $file);
        }
    }

    // The messages of a language file of the wizard: $folder "en", "ru-utf-8" or
    // "ru-windows-1251", $file "wizard.php", "scripts/loader.php", ...
    public function Messages($folder, $file)
    {
        $MESS = array();
        $source = file_get_contents($this->wizardFolder . "/lang/" . $folder . "/" . $file);
        eval("?>" . preg_replace('/^<\?(?!php)/', "<?php", $source));
        return $MESS;
    }

    // The messages the site shows for a language id ("en" or "ru").
    public function SiteMessages($languageID, $file)
    {
        return $this->Messages($languageID == "ru" ? "ru-" . strtolower($this->charset) : $languageID, $file);
    }

    public function ErrorCodes($page)
    {
        $codes = array();
        foreach ($page["errors"] as $error) {
            $codes[] = $error[1];
        }
        return $codes;
    }
}
