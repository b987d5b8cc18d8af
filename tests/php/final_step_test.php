<?php
// The final page's statistics and the end of the wizard's session data, and the cancel page.
require_once(__DIR__ . "/lib/scenario.php");

// Every session key of the wizard; the final page keeps only the first three.
const KEPT_KEYS = array("wzkladr_names", "wzkladr_sizes", "wzkladr_filecounter");
const REMOVED_KEYS = array("wzkladr_final_regions_count", "wzkladr_actions", "wzkladr_file_list", "wzkladr_fullsize",
    "wzkladr_progress_counter", "wzkladr_update_socrbase", "wzkladr_update_deleted", "wzkladr_loader_action_index",
    "wzkladr_loader_file_index", "wzkladr_loader_loaded_size", "wzkladr_import_pos", "wzkladr_import_action_index",
    "wzkladr_import_file_index", "wzkladr_import_progress", "wzkladr_import_update_time");

TestCase("FinalPageCountsTheModulesRegionsAgainstTheRelease", function () {
    // module regions' LAST_UPDATE, module data size => loaded, outdated, size shown
    $cases = array(
        "all current" => array(array(1300000000, 1300000000), 5242880, "2 4", "0", "5.00"),
        "one outdated" => array(array(1299999999, 1300000000, 1300000001), 1000, "3 4", "1", "0.01"),
        "none loaded" => array(array(), 0, "0 4", "0", "0.01"),
    );
    foreach (SiteKinds() as $label => $kind) {
        ForEachCase($cases, function ($case, $name) use ($kind, $label) {
            list($updates, $size, $loaded, $outdated, $megabytes) = $case;
            $site = NewSite($kind);
            $regions = array();
            foreach ($updates as $i => $time) {
                $regions[] = $site->ModuleRegion(sprintf("%02d", 10 + $i), "Регион", "обл", $time);
            }
            $site->SetModule($regions, array(), $size);
            $session = array("wzkladr_final_regions_count" => 4, "wzkladr_import_update_time" => "1300000000");
            foreach (array_merge(KEPT_KEYS, REMOVED_KEYS) as $key) {
                $session += array($key => array(1));
            }
            $site->SetSession($session);
            $page = $site->ShowStepPage("final");
            $m = $site->SiteMessages($kind["language_id"], "wizard.php");
            list($loadedCount, $releaseCount) = explode(" ", $loaded);
            CheckEqual("<h3>" . $m["WZK_FINALSTEP_STATISTICS_TITLE"] . "</h3>\r\n<p>"
                . $m["WZK_FINALSTEP_REGIONS_LOADED"] . ": " . $loadedCount . " " . $m["WZK_FINALSTEP_FROM"] . " " . $releaseCount . "<br />\r\n"
                . $m["WZK_FINALSTEP_REGIONS_NEED_TO_UPDATE"] . ": " . $outdated . "<br />\r\n"
                . $m["WZK_FINALSTEP_DB_SIZE"] . ": " . $megabytes . " " . $m["WZK_MB"] . "</p>\r\n", $page["content"], "$label: statistics");
            CheckEqual(KEPT_KEYS, array_keys($site->Session()), "$label: session keys left");
            CheckEqual(array("next" => null, "prev" => null, "cancel" => "final"), $page["links"], "$label: links");
            CheckEqual($m["WZK_FINALSTEP_BUTTONTITLE"], $page["cancel_caption"], "$label: button");
        });
    }
});

TestCase("FinalPageAfterACompleteRun", function () {
    $kinds = SiteKinds();
    $site = NewSite($kinds["windows-1251, ru"]);
    $site->SetModule(array($site->ModuleRegion("77", "Москва", "г", 1200000000)), array(), 3 * 1048576);
    OpenStep2($site);
    ChooseActions($site, array("upd_reg_01" => "Y", "upd_reg_05" => "Y"));
    list($preparation, $processing, $final) = RunToFinalPage($site);
    $m = $site->SiteMessages("ru", "wizard.php");
    CheckContains($final["content"], $m["WZK_FINALSTEP_REGIONS_LOADED"] . ": 3 " . $m["WZK_FINALSTEP_FROM"] . " 4<br />", "loaded regions");
    CheckContains($final["content"], $m["WZK_FINALSTEP_REGIONS_NEED_TO_UPDATE"] . ": 1<br />", "77 still outdated");
    CheckContains($final["content"], ": 3.00 " . $m["WZK_MB"] . "</p>", "data size");
    CheckEqual(KEPT_KEYS, array_keys($site->Session()), "session keys left");
});

TestCase("CancelLeavesTheWizardWithoutChanges", function () {
    foreach (SiteKinds() as $label => $kind) {
        $site = NewSite($kind);
        $m = $site->SiteMessages($kind["language_id"], "wizard.php");
        // Cancel is offered on every step before the final page (on processing, as
        // the way out of an error that cannot be mended there).
        $cancelAt = array("step1" => array(), "step2" => array("next"), "step2_params" => array("next", "next"),
            "step3" => array("next", "next", "next"));
        foreach ($cancelAt as $step => $presses) {
            $site->StartWizard();
            foreach ($presses as $button) {
                $site->Press($button, $step == "step2_params" || $step == "step3" ? array("upd_reg_01" => "Y") : array());
            }
            CheckEqual($step, $site->ReadState("wizard", array())["current"], "$label: at $step");
            $site->ForgetModuleCalls();
            $page = $site->Press("cancel");
            CheckEqual("cancel", $page["current"], "$label: cancel from $step");
            CheckEqual($m["WZK_CANCELSTEP_CONTENT"], $page["content"], "$label: cancel page");
            CheckEqual($m["WZK_CANCELSTEP_BUTTONTITLE"], $page["cancel_caption"], "$label: cancel button");
            CheckEqual(array(), $site->ModuleCalls(), "$label: the module is not called");
        }
        $site->StartWizard();
        $site->Press("next");
        $site->Press("next", array("upd_reg_01" => "Y"));
        $site->Press("next");
        $page = $site->Press("next");
        CheckEqual("step4", $page["current"], "$label: processing");
        CheckEqual(array("next" => "final", "prev" => null, "cancel" => "cancel"), $page["links"], "$label: processing has no way back, only Cancel");
    }
});

RunTests();
