<?php
// One run of the wizard at a time: the scripts take only the requests of the
// session's run (made by step 2's post); a region begun and not finished is named
// by step 1, which goes on with its run, and by the refusal of a request of
// another run; a new run loads it again.
require_once(__DIR__ . "/lib/scenario.php");

// Every call of an update of the region, once, in order.
function RegionCalls($site, $release, $code)
{
    $calls = array(array("StartUpdate", $code));
    foreach ($release->Region($code)["files"] as $index => $lines) {
        foreach ($lines as $fields) {
            $calls[] = array("AddEntry", $code, $index, $site->Fields($fields));
        }
    }
    $calls[] = array("FinishUpdate", $code, $site->Fields($release->RegionLine($code)), intval($release->updateTime));
    return $calls;
}

// Region 77 alone, prepared; the processing page of that run.
function PreparedRun($site)
{
    OpenStep2($site);
    ChooseActions($site, array("upd_reg_77" => "Y", "upd_socrbase" => null, "upd_deleted" => null));
    CheckEqual("enabled", RunChain($site, $site->Press("next"))->end, "the preparation completes");
    $page = $site->Press("next");
    CheckStep("step4", $page, "processing follows");
    $site->ForgetModuleCalls();
    return $page;
}

// The run's processing with the module failing on the second record of 77's
// street file: the region is left begun and not finished.
function RunLeftUnfinished($site)
{
    $page = PreparedRun($site);
    $site->Configure(array("add_entry_failure" => "77:1:2"));
    $chain = RunChain($site, $page);
    CheckEqual("error", $chain->end, "the module fails part-way");
    $site->Configure(array("add_entry_failure" => ""));
    Check(is_file($site->wizardFolder . "/upload/unfinished.dat"), "the region is recorded as unfinished");
    return array($page, $chain);
}

TestCase("TheOldPagesRequestAfterANewRunActsOnNothing", function () {
    $kinds = SiteKinds();
    $site = NewSite($kinds["UTF-8, en"]);
    $oldPage = PreparedRun($site);
    $oldRun = $site->Session()["wzkladr_run_id"];

    // A new run in another tab, to the processing page of its own.
    OpenStep2($site);
    ChooseActions($site, array("upd_reg_50" => "Y", "upd_socrbase" => null, "upd_deleted" => null));
    $newRun = $site->Session()["wzkladr_run_id"];
    Check(preg_match('/^[0-9a-f]{16}$/D', $newRun) === 1 && $newRun !== $oldRun, "step 2's post makes a run id of its own");
    $session = $site->Session();

    $chain = RunChain($site, $oldPage, 2);
    CheckEqual("error", $chain->end, "the old page's request is refused");
    CheckContains($chain->errorHtml, $site->Messages("en", "scripts/import.php")["WZK_IMPORT_ERROR_REQUEST"], "it says nothing was changed");
    CheckEqual(array(), $site->ModuleCalls(), "the module is not called");
    CheckEqual($session, $site->Session(), "the new run's choice stays as it was");
});

TestCase("StepOneGoesOnWithTheRunOfAnUnfinishedRegion", function () {
    $kinds = SiteKinds();
    $release = StandardRelease();
    $site = NewSite($kinds["UTF-8, en"], $release);
    RunLeftUnfinished($site);
    $texts = $site->Messages("en", "wizard.php");

    // The wizard opened again (another tab): step 1 names the region and offers to finish it.
    $page = $site->StartWizard();
    CheckContains($page["content"], $texts["WZK_STEP1_UNFINISHED"] . " 77 " . $site->Text("Москва г") . ".", "step 1 names the region");
    CheckContains($page["content"], $texts["WZK_STEP1_UNFINISHED_GO_ON"], "and offers to finish it");
    $page = $site->Press("next");
    CheckStep("step4", $page, "Next goes on with the run");
    CheckEqual("enabled", RunChain($site, $page)->end, "the processing completes");
    CheckEqual(RegionCalls($site, $release, "77"), $site->ModuleCalls(), "every record of the region once, begun and finished once");
    Check(!is_file($site->wizardFolder . "/upload/unfinished.dat"), "nothing is left unfinished");
    CheckStep("final", $site->Press("next"), "the final page follows");
});

TestCase("AfterCancelTheUnfinishedRegionIsNamedAndLoadedAgain", function () {
    $kinds = SiteKinds();
    $release = StandardRelease();
    $site = NewSite($kinds["UTF-8, en"], $release);
    list($oldPage, $failed) = RunLeftUnfinished($site);
    $taken = $site->ModuleCalls();

    $site->StartWizard();
    CheckStep("cancel", $site->Press("cancel"), "Cancel leads to the cancel page");
    $chain = RunChain($site, $oldPage, 2, $failed->Last()->progress);
    CheckEqual("error", $chain->end, "the old page's try again is refused");
    CheckContains($chain->errorHtml, $site->Messages("en", "scripts/import.php")["WZK_IMPORT_ERROR_UNFINISHED"] . " 77 " . $site->Text("Москва г"),
        "the refusal names the unfinished region");
    $loaderAnswer = $site->Request($site->wizardPath . "/scripts/loader.php", array(),
        array("STEP" => 1, "lang" => "en", "sessid" => $site->SessionToken(), "RUN_ID" => PageVariables($oldPage["content"])["runId"]));
    $loaderCalls = ScriptCalls($loaderAnswer);
    CheckEqual("RunError", $loaderCalls[0]["name"], "the old preparation page's try again is refused");
    CheckContains($loaderCalls[0]["args"][1], $site->Messages("en", "scripts/loader.php")["WZK_LOADER_ERROR_UNFINISHED"] . " 77 " . $site->Text("Москва г"),
        "the loader's refusal names the unfinished region too");
    CheckEqual($taken, $site->ModuleCalls(), "the module gets nothing more");

    $page = $site->StartWizard();
    $texts = $site->Messages("en", "wizard.php");
    CheckContains($page["content"], $texts["WZK_STEP1_UNFINISHED"] . " 77 " . $site->Text("Москва г") . ". " . $texts["WZK_STEP1_UNFINISHED_AGAIN"],
        "step 1 names the region and says how to load it again");
    $site->ForgetModuleCalls();
    $page = PreparedRun($site);
    Check(is_file($site->wizardFolder . "/upload/unfinished.dat"), "the record stays until the region is loaded again");
    CheckEqual("enabled", RunChain($site, $page)->end, "the new run completes");
    CheckEqual(RegionCalls($site, $release, "77"), $site->ModuleCalls(), "the region is loaded again, whole");
    Check(!is_file($site->wizardFolder . "/upload/unfinished.dat"), "nothing is left unfinished");
});

TestCase("AFileGoneAfterItsRegionWasBegunIsNamedWithCancelAsTheWayOut", function () {
    $kinds = SiteKinds();
    $release = StandardRelease();
    $site = NewSite($kinds["UTF-8, en"], $release);
    $page = PreparedRun($site);
    CheckEqual("cancel", $page["links"]["cancel"], "the processing page offers Cancel");

    // 77 begun: the module fails on the second record of its first file, then
    // its street file goes before try again.
    $site->Configure(array("add_entry_failure" => "77:0:2"));
    $failed = RunChain($site, $page);
    CheckEqual("error", $failed->end, "the module fails part-way");
    $site->Configure(array("add_entry_failure" => ""));
    unlink($site->wizardFolder . "/upload/region_77_street.csv");
    $chain = RunChain($site, $page, 2, $failed->Last()->progress);
    CheckEqual("error", $chain->end, "try again stops at the missing file");
    $m = $site->Messages("en", "scripts/import.php");
    CheckEqual("<br /><div style=\"color: red;\">" . $m["WZK_IMPORT_FILE_ERROR"] . " region_77_street.csv ("
        . $m["WZK_IMPORT_INSTALLING_REGION"] . ": 77 " . $site->Text("Москва г") . ")</div>", $chain->errorHtml,
        "the error names the file and the region");
    $names = array_column($site->ModuleCalls(), 0);
    CheckEqual(array("StartUpdate", "AddEntry", "AddEntry", "AddEntry"), $names, "77 begun once, its first file taken, nothing finished");

    CheckStep("cancel", $site->Press("cancel"), "Cancel leads out of the processing");
    $texts = $site->Messages("en", "wizard.php");
    CheckContains($site->StartWizard()["content"], $texts["WZK_STEP1_UNFINISHED"] . " 77 " . $site->Text("Москва г") . ". " . $texts["WZK_STEP1_UNFINISHED_AGAIN"],
        "step 1 then names the unfinished region and says how to load it again");
    CheckEqual($names, array_column($site->ModuleCalls(), 0), "the module gets nothing more");
});

TestCase("NoNewRunStartsWhileTheRunsRegionIsUnfinished", function () {
    // Pages of another tab, shown before the region was begun, post while it
    // stands unfinished: each is refused with the region named, and the run goes on.
    $cases = array(
        "step 1 without the offer to finish" => array("step1", array("go_on_run" => null), "step1"),
        "step 2 with another choice" => array("step2", array("upd_reg_50" => "Y", "upd_reg_77" => null), "step2"),
    );
    ForEachCase($cases, function ($case) {
        list($step, $changes, $stays) = $case;
        $kinds = SiteKinds();
        $release = StandardRelease();
        $site = NewSite($kinds["UTF-8, en"], $release);
        list($runPage, $failed) = RunLeftUnfinished($site);
        $taken = $site->ModuleCalls();
        $session = $site->Session();
        $texts = $site->Messages("en", "wizard.php");

        $site->ShowStepPage($step);
        $page = $site->Press("next", $changes);
        CheckStep($stays, $page, "the page stays");
        CheckEqual(array("unfinished"), array_column($page["errors"], 1), "it is refused");
        CheckContains($page["errors"][0][0], $texts["WZK_STEP1_UNFINISHED"] . " 77 " . $site->Text("Москва г") . ".", "the refusal names the region");
        CheckEqual($session, $site->Session(), "the run's choice stays as it was");
        CheckEqual($taken, $site->ModuleCalls(), "the module gets nothing");
        Check(is_file($site->wizardFolder . "/upload/unfinished.dat"), "the region stays recorded as unfinished");

        // The run's own page goes on and finishes the region, every record once.
        CheckEqual("enabled", RunChain($site, $runPage, 2, $failed->Last()->progress)->end, "the run completes");
        CheckEqual(RegionCalls($site, $release, "77"), $site->ModuleCalls(), "every record of the region once, begun and finished once");
    });
});

TestCase("StepsOneAndTwoWaitForAScriptRequestAtWork", function () {
    // A script request holds the upload folder (the test holds its lock): the posts
    // of step 1 and step 2 of another tab change nothing and say why, then go on
    // once it is free.
    $kinds = SiteKinds();
    $site = NewSite($kinds["UTF-8, en"]);
    OpenStep2($site);
    ChooseActions($site, array("upd_reg_77" => "Y", "upd_socrbase" => null, "upd_deleted" => null));
    $texts = $site->Messages("en", "wizard.php");
    $session = $site->Session();
    $upload = TreeFiles($site->wizardFolder . "/upload");
    $lock = fopen($site->wizardFolder . "/upload", "r");
    Check(flock($lock, LOCK_EX), "the test holds the folder");
    foreach (array("step1" => array(), "step2" => array("upd_reg_50" => "Y", "upd_reg_77" => null)) as $step => $changes) {
        $site->ShowStepPage($step);
        $page = $site->Press("next", $changes);
        CheckStep($step, $page, "$step stays");
        CheckEqual(array(array($texts["WZK_STEP1_BUSY"], "busy")), $page["errors"], "$step says the wizard is busy");
        CheckEqual($session, $site->Session(), "$step: the run's choice stays as it was");
        CheckEqual($upload, TreeFiles($site->wizardFolder . "/upload"), "$step: the working folder stays as it was");
    }
    fclose($lock);
    $site->ShowStepPage("step1");
    CheckStep("step2", $site->Press("next"), "once the folder is free step 1 goes on");
    Check(empty($site->Session()["wzkladr_actions"]), "and the old choice is gone");
    CheckEqual(array("regions.csv"), TreeFiles($site->wizardFolder . "/upload"), "the working folder holds the region list alone");
    ChooseActions($site, array("upd_reg_50" => "Y", "upd_socrbase" => null, "upd_deleted" => null));
    CheckEqual(array(array("code" => "50", "name" => $site->Session()["wzkladr_names"]["50"], "action" => "update")), $site->Session()["wzkladr_actions"],
        "step 2 takes the new choice");
});

TestCase("ARequestThatReadTheSessionBeforeANewRunActsOnNothing", function () {
    // Where the session store does not lock, a request of the old page reads the
    // session, then waits for the upload folder while step 2 of another tab makes
    // a new run; when it gets the folder, the session it holds is the old run's.
    $kinds = SiteKinds();
    $site = NewSite($kinds["UTF-8, en"]);
    $oldPage = PreparedRun($site);
    $oldSession = $site->Session();
    $site->ShowStepPage("step2");
    CheckStep("step2_params", $site->Press("next", array("upd_reg_50" => "Y", "upd_reg_77" => null)), "a new run in another tab");
    $newSession = $site->Session();
    $upload = TreeFiles($site->wizardFolder . "/upload");

    $site->SetSession($oldSession, false);
    $chain = RunChain($site, $oldPage);
    CheckEqual("error", $chain->end, "the old page's import is refused");
    CheckContains($chain->errorHtml, $site->Messages("en", "scripts/import.php")["WZK_IMPORT_ERROR_REQUEST"], "and told so");
    $loader = ScriptCalls($site->Request($site->wizardPath . "/scripts/loader.php", array(),
        array("STEP" => 1, "lang" => "en", "sessid" => $site->SessionToken(), "RUN_ID" => $oldSession["wzkladr_run_id"])));
    CheckEqual("RunError", $loader[0]["name"], "the old preparation's request is refused too");
    CheckContains($loader[0]["args"][1], $site->Messages("en", "scripts/loader.php")["WZK_LOADER_ERROR_REQUEST"], "and told so");
    CheckEqual(array(), $site->ModuleCalls(), "the module is not called");
    CheckEqual($upload, TreeFiles($site->wizardFolder . "/upload"), "the working folder stays as the new run left it");

    // The new run goes on from its start.
    $site->SetSession($newSession, false);
    CheckEqual("enabled", RunChain($site, $site->Press("next"))->end, "the new run's preparation completes");
    CheckEqual("enabled", RunChain($site, $site->Press("next"))->end, "the new run's processing completes");
    CheckEqual(array("50"), array_values(array_unique(array_column($site->ModuleCalls(), 1))), "only the new run's region reaches the module");
});

RunTests();
