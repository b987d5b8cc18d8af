<?php
// Walks through the wizard as an administrator does, for the test groups.

require_once(__DIR__ . "/testing.php");
require_once(__DIR__ . "/site.php");
require_once(__DIR__ . "/browser.php");

// The sites the wizard has to work on: Russian interface on a Windows-1251
// site, and English and Russian interfaces on a UTF-8 site.
function SiteKinds()
{
    return array(
        "windows-1251, ru" => array("charset" => "windows-1251", "language_id" => "ru", "lang" => "ru"),
        "UTF-8, en" => array("charset" => "UTF-8", "language_id" => "en", "lang" => "en"),
        "UTF-8, ru" => array("charset" => "UTF-8", "language_id" => "ru", "lang" => "ru"),
    );
}

function NewSite($kind, $release = null, $config = array())
{
    $site = new StandinSite(array_replace($kind, $config));
    $site->PutRelease($release === null ? StandardRelease() : $release);
    return $site;
}

function CheckStep($expected, $page, $what)
{
    $errors = array();
    foreach ($page["errors"] as $error) {
        $errors[] = $error[1] . ": " . $error[0];
    }
    CheckEqual($expected, $page["current"], $what . " (errors: " . implode("; ", $errors) . ")");
}

// From the start to the choice of actions.
function OpenStep2($site)
{
    $site->StartWizard();
    $page = $site->Press("next");
    CheckStep("step2", $page, "the checks of step 1 pass");
    return $page;
}

// Step 2 with the given boxes ticked ("upd_reg_77" => "Y", "upd_deleted" => null, ...),
// on to the parameters.
function ChooseActions($site, $changes)
{
    $page = $site->Press("next", $changes);
    CheckStep("step2_params", $page, "the choice of actions is taken");
    return $page;
}

// From the parameters through preparation and processing to the final page.
// Returns the two chains (the preparation's is null when it was skipped).
function RunToFinalPage($site, $stepLength = null)
{
    $page = $site->Press("next", $stepLength === null ? array() : array("step_length" => strval($stepLength)));
    $preparation = null;
    if ($page["current"] == "step3") {
        $preparation = RunChain($site, $page);
        CheckEqual("enabled", $preparation->end, "the preparation ends by enabling Next");
        $page = $site->Press("next");
    }
    CheckStep("step4", $page, "processing follows");
    $processing = RunChain($site, $page);
    CheckEqual("enabled", $processing->end, "the processing ends by enabling Next");
    $page = $site->Press("next");
    CheckStep("final", $page, "the final page follows");
    return array($preparation, $processing, $page);
}
