<?php
// The choice of actions (step 2) and the parameters (step 5).
require_once(__DIR__ . "/lib/scenario.php");

const RELEASE_TIME = 1300000000;

// The release's regions 77, 01, 50, 05; in the module: 77 loaded before the
// release, 50 loaded with it, 66 and 45 which the release no longer has.
function SiteWithLoadedRegions($kind, $release = null, $config = array())
{
    $site = NewSite($kind, $release, $config);
    $site->SetModule(array(
        $site->ModuleRegion("77", "Москва", "г", RELEASE_TIME - 86400),
        $site->ModuleRegion("66", "Свердловская", "обл", RELEASE_TIME - 86400),
        $site->ModuleRegion("50", "Московская", "обл", RELEASE_TIME),
        $site->ModuleRegion("45", "Курганская", "обл", RELEASE_TIME),
    ));
    return $site;
}

// The rows of the region table: code, name, status colour and text, the two
// cells of the boxes, the size, and whether the row is an even one.
function RegionRows($content)
{
    preg_match_all('#<tr( class="evenr")?><td>(.*?)</td><td>(.*?)</td><td><div style="background-color: (\#[0-9A-F]+);[^"]*">(.*?)</div></td>'
        . '<td>(.*?)</td><td>(.*?)</td><td>(.*?)</td></tr>#', $content, $matches, PREG_SET_ORDER);
    $rows = array();
    foreach ($matches as $m) {
        $rows[] = array("even" => $m[1] !== "", "code" => $m[2], "name" => $m[3], "colour" => $m[4], "status" => $m[5],
            "update" => $m[6], "delete" => $m[7], "size" => $m[8]);
    }
    return $rows;
}

function Box($page, $name)
{
    if (!isset($page["fields"][$name])) {
        Fail("the page has no field $name");
    }
    $field = $page["fields"][$name];
    return ($field["disabled"] ? "disabled" : "enabled") . ($field["checked"] ? ", ticked" : "");
}

TestCase("Step2ShowsEveryRegionOfTheReleaseWithItsStatus", function () {
    foreach (SiteKinds() as $label => $kind) {
        $site = SiteWithLoadedRegions($kind);
        $page = OpenStep2($site);
        $m = $site->SiteMessages($kind["language_id"], "wizard.php");
        $grey = "#808080";
        $green = "#2E8B2E";
        $red = "#D02020";
        // code => name, colour, status, update label, update box, delete box
        $expected = array(
            "77" => array("Москва г", $red, "WZK_STEP2_STATUS3", "WZK_STEP2_ACTION_UPDATE", "enabled", "enabled"),
            "01" => array("Адыгея Респ", $grey, "WZK_STEP2_STATUS1", "WZK_STEP2_ACTION_LOAD", "enabled", "disabled"),
            "50" => array("Московская обл", $green, "WZK_STEP2_STATUS2", "WZK_STEP2_ACTION_UPDATE", "disabled", "enabled"),
            "05" => array("Дагестан Респ", $grey, "WZK_STEP2_STATUS1", "WZK_STEP2_ACTION_LOAD", "enabled", "disabled"),
        );
        $rows = RegionRows($page["content"]);
        CheckEqual(array_map("strval", array_keys($expected)), array_column($rows, "code"), "$label: rows in the order of the release");
        $i = 0;
        foreach ($expected as $code => $row) {
            $code = strval($code);
            list($name, $colour, $status, $updateLabel, $updateBox, $deleteBox) = $row;
            $shown = $rows[$i];
            $i++;
            CheckEqual($i % 2 == 0, $shown["even"], "$label $code: every second row is an even one");
            CheckEqual($site->Text($name), $shown["name"], "$label $code: name");
            CheckEqual($colour, $shown["colour"], "$label $code: status colour");
            CheckEqual($m[$status], $shown["status"], "$label $code: status text");
            CheckContains($shown["update"], "<label for=\"updr_$code\">" . $m[$updateLabel] . "</label>", "$label $code: update label");
            CheckContains($shown["delete"], "<label for=\"delr_$code\">" . $m["WZK_STEP2_ACTION_DELETE"] . "</label>", "$label $code: delete label");
            CheckEqual($updateBox, Box($page, "upd_reg_$code"), "$label $code: update box");
            CheckEqual($deleteBox, Box($page, "del_reg_$code"), "$label $code: delete box");
            CheckContains($shown["update"], "id=\"updr_$code\"", "$label $code: update box id");
            CheckContains($shown["delete"], "id=\"delr_$code\"", "$label $code: delete box id");
        }
        // Regions of the module that the release lacks are listed and always deleted.
        CheckContains($page["content"], "<h3>" . $m["WZK_STEP2_WILL_DELETE"] . ":</h3>", "$label: heading of the regions to delete");
        CheckContains($page["content"], "66 " . $site->Text("Свердловская обл") . "<br />", "$label: region 66 listed");
        CheckContains($page["content"], "45 " . $site->Text("Курганская обл") . "<br />", "$label: region 45 listed");
        foreach (array("66", "45") as $code) {
            CheckEqual(array("name" => "__wiz_del_reg_$code", "type" => "hidden", "value" => "Y", "checked" => true, "disabled" => false),
                $page["fields"]["del_reg_$code"], "$label: hidden delete field of $code");
            Check(!isset($page["fields"]["upd_reg_$code"]), "$label: no update box for $code");
        }
        // The module has no type names list yet: a warning; both lists are offered ticked.
        CheckContains($page["content"], "<p style=\"color: red;\">" . $m["WZK_STEP2_SHORTER_LIST_NOT_LOADED"] . "</p>", "$label: warning");
        CheckEqual("enabled, ticked", Box($page, "upd_socrbase"), "$label: type names box");
        CheckEqual("enabled, ticked", Box($page, "upd_deleted"), "$label: old names box");
        CheckContains($page["content"], "<label for=\"upds\">" . $m["WZK_STEP2_UPDATE_SHORTER_LIST"] . "</label>", "$label: type names label");
        CheckContains($page["content"], "<label for=\"updd\">" . $m["WZK_STEP2_UPDATE_DELETED_REGIONS"] . "</label>", "$label: old names label");
        foreach (array("COLUMN1_TITLE", "COLUMN2_TITLE", "COLUMN3_TITLE", "COLUMN4_TITLE1", "COLUMN4_TITLE2", "COLUMN5_TITLE", "COLUMN6_TITLE") as $key) {
            CheckContains($page["content"], ">" . $m["WZK_STEP2_" . $key] . "<", "$label: header $key");
        }
        CheckEqual(array("next" => "step2_params", "prev" => "step1", "cancel" => "cancel"), $page["links"], "$label: links of step 2");
    }
});

TestCase("Step2KeepsTheRegionsInTheSession", function () {
    $kinds = SiteKinds();
    $site = SiteWithLoadedRegions($kinds["windows-1251, ru"]);
    $release = StandardRelease();
    OpenStep2($site);
    $session = $site->Session();
    $names = array();
    foreach ($session["wzkladr_names"] as $code => $name) {
        $names[strval($code)] = $name;
    }
    CheckEqual(array("77" => $site->Text("Москва г"), "01" => $site->Text("Адыгея Респ"), "50" => $site->Text("Московская обл"),
        "05" => $site->Text("Дагестан Респ"), "66" => $site->Text("Свердловская обл"), "45" => $site->Text("Курганская обл")),
        $names, "names: the release's regions, then the module's regions to delete");
    foreach (array("77" => 4, "01" => 2, "50" => 3, "05" => 3) as $code => $files) {
        CheckEqual($release->FileSizes(strval($code)), $session["wzkladr_sizes"][$code], "sizes of $code");
        CheckEqual($files, $session["wzkladr_filecounter"][$code], "file count of $code");
    }
    CheckEqual(4, $session["wzkladr_final_regions_count"], "regions in the release");
});

TestCase("Step2ShowsSizesInMegabytes", function () {
    // code => four sizes stated by the region list, the size shown
    $cases = array(
        "77" => array(array(5242000, 800, 80, 0), "5.00"),
        "01" => array(array(1000, 0, 0, 0), "0.01"),
        "50" => array(array(0, 0, 0, 0), "0.01"),
        "05" => array(array(1048576, 1048576, 1048576, 1048576 * 1200 + 5243), "1203.01"),
    );
    $release = StandardRelease();
    foreach ($cases as $code => $case) {
        $release->statedSizes[strval($code)] = $case[0];
    }
    $kinds = SiteKinds();
    $site = NewSite($kinds["UTF-8, en"], $release);
    $page = OpenStep2($site);
    $shown = array();
    foreach (RegionRows($page["content"]) as $row) {
        $shown[$row["code"]] = $row["size"];
    }
    foreach ($cases as $code => $case) {
        CheckEqual($case[1] . " Mb", $shown[strval($code)], "size of $code");
    }
});

TestCase("Step2WarnsOnlyWithoutTypeNamesList", function () {
    // The module may hand out its lists as arrays or as results to fetch from.
    $kinds = SiteKinds();
    foreach (array("array", "result") as $style) {
        foreach (array(array(), array(array("1", "г", "Город", "103"))) as $socrbase) {
            $site = NewSite($kinds["UTF-8, en"], null, array("module_list_style" => $style));
            $site->SetModule(array($site->ModuleRegion("50", "Московская", "обл", RELEASE_TIME)), $socrbase);
            $page = OpenStep2($site);
            $warning = $site->Messages("en", "wizard.php")["WZK_STEP2_SHORTER_LIST_NOT_LOADED"];
            $what = "$style, " . count($socrbase) . " type names";
            if ($socrbase) {
                CheckNotContains($page["content"], $warning, "$what: no warning");
            } else {
                CheckContains($page["content"], $warning, "$what: warning");
            }
            CheckEqual("disabled", Box($page, "upd_reg_50"), "$what: region 50 is loaded and up to date");
        }
    }
});

TestCase("Step2TurnsTheChoiceIntoActions", function () {
    $kinds = SiteKinds();
    $site = SiteWithLoadedRegions($kinds["windows-1251, ru"]);
    $release = StandardRelease();
    OpenStep2($site);
    $site->ChangeSession(array("wzkladr_loader_action_index" => 3, "wzkladr_loader_file_index" => 1, "wzkladr_loader_loaded_size" => 99,
        "wzkladr_import_pos" => 5, "wzkladr_import_action_index" => 2, "wzkladr_import_file_index" => 1, "wzkladr_import_progress" => 4));
    // 77 arrives with both boxes ticked (a changed page): its deletion comes first.
    ChooseActions($site, array("upd_reg_77" => "Y", "del_reg_77" => "Y", "upd_reg_01" => "Y", "del_reg_50" => "Y", "upd_reg_05" => "Y",
        "upd_deleted" => null));
    $session = $site->Session();
    $name = function ($utf8) use ($site) {
        return $site->Text($utf8);
    };
    CheckEqual(array(
        array("code" => "77", "name" => $name("Москва г"), "action" => "delete"),
        array("code" => "77", "name" => $name("Москва г"), "action" => "update"),
        array("code" => "01", "name" => $name("Адыгея Респ"), "action" => "update"),
        array("code" => "50", "name" => $name("Московская обл"), "action" => "delete"),
        array("code" => "05", "name" => $name("Дагестан Респ"), "action" => "update"),
        array("code" => "66", "name" => $name("Свердловская обл"), "action" => "delete"),
        array("code" => "45", "name" => $name("Курганская обл"), "action" => "delete"),
    ), $session["wzkladr_actions"], "actions in the order of the names");
    CheckEqual(array(
        array("code" => "77", "name" => $name("Москва г")),
        array("code" => "01", "name" => $name("Адыгея Респ")),
        array("code" => "05", "name" => $name("Дагестан Респ")),
    ), $session["wzkladr_file_list"], "file list");
    $fullSize = array_sum($release->FileSizes("77")) + array_sum($release->FileSizes("01")) + array_sum($release->FileSizes("05"));
    CheckEqual($fullSize, $session["wzkladr_fullsize"], "full size");
    // deletions 77, 50, 66, 45: 1 each; 77: 4 files; 01: 2; 05: 3
    CheckEqual(4 + 4 + 2 + 3, $session["wzkladr_progress_counter"], "progress units");
    CheckEqual(true, $session["wzkladr_update_socrbase"], "type names list chosen");
    CheckEqual(false, $session["wzkladr_update_deleted"], "old names list not chosen");
    foreach (array("wzkladr_loader_action_index", "wzkladr_loader_file_index", "wzkladr_loader_loaded_size", "wzkladr_import_pos",
        "wzkladr_import_action_index", "wzkladr_import_file_index", "wzkladr_import_progress") as $key) {
        Check(!array_key_exists($key, $session), "progress key $key removed");
    }
});

TestCase("Step2RefusesAnEmptyChoice", function () {
    // module regions, ticked boxes => error codes
    $cases = array(
        "nothing chosen" => array(false, array("upd_socrbase" => null, "upd_deleted" => null), array("no_actions")),
        "only the type names list" => array(false, array("upd_deleted" => null), array()),
        "only the old names list" => array(false, array("upd_socrbase" => null), array()),
        "only a region" => array(false, array("upd_reg_05" => "Y", "upd_socrbase" => null, "upd_deleted" => null), array()),
        "a region the release lacks" => array(true, array("upd_socrbase" => null, "upd_deleted" => null), array()),
    );
    $kinds = SiteKinds();
    ForEachCase($cases, function ($case) use ($kinds) {
        list($withMissingRegion, $changes, $errors) = $case;
        $site = NewSite($kinds["UTF-8, en"]);
        if ($withMissingRegion) {
            $site->SetModule(array($site->ModuleRegion("66", "Свердловская", "обл", RELEASE_TIME)));
        }
        OpenStep2($site);
        $page = $site->Press("next", $changes);
        CheckEqual($errors, $site->ErrorCodes($page), "errors");
        CheckEqual($errors ? "step2" : "step2_params", $page["current"], "step shown");
        if ($errors) {
            CheckEqual($site->Messages("en", "wizard.php")["WZK_STEP2_ERROR_NO_ACTIONS"], $page["errors"][0][0], "error text");
        }
    });
});

TestCase("Step5SkipsPreparationWhenThereIsNothingToPrepare", function () {
    // module regions, ticked boxes => the step after the parameters
    $cases = array(
        "regions to load" => array(array("upd_reg_01" => "Y", "upd_socrbase" => null, "upd_deleted" => null), "step3"),
        "type names list" => array(array("upd_deleted" => null), "step3"),
        "old names list" => array(array("upd_socrbase" => null), "step3"),
        "only deletions" => array(array("del_reg_50" => "Y", "upd_socrbase" => null, "upd_deleted" => null), "step4"),
    );
    $kinds = SiteKinds();
    ForEachCase($cases, function ($case) use ($kinds) {
        list($changes, $next) = $case;
        $site = NewSite($kinds["UTF-8, en"]);
        $site->SetModule(array($site->ModuleRegion("50", "Московская", "обл", RELEASE_TIME)));
        OpenStep2($site);
        $page = ChooseActions($site, $changes);
        CheckEqual(array("next" => $next, "prev" => "step2", "cancel" => "cancel"), $page["links"], "links of the parameters");
        $page = $site->Press("next");
        CheckEqual($next, $page["current"], "the step that Next leads to");
    });
});

TestCase("Step5AsksForAStepLengthFrom1To3600", function () {
    // value => message key of the refusal, null when taken
    $cases = array("0" => "WZK_STEP5_STEP_LENGTH_ERROR", "-5" => "WZK_STEP5_STEP_LENGTH_ERROR", "abc" => "WZK_STEP5_STEP_LENGTH_ERROR",
        "" => "WZK_STEP5_STEP_LENGTH_ERROR", "3601" => "WZK_STEP5_STEP_LENGTH_RANGE_ERROR",
        "99999999999999999999" => "WZK_STEP5_STEP_LENGTH_RANGE_ERROR", "2.5" => "WZK_STEP5_STEP_LENGTH_RANGE_ERROR",
        "20 s" => "WZK_STEP5_STEP_LENGTH_RANGE_ERROR", "1" => null, "20" => null, "3600" => null);
    $kinds = SiteKinds();
    $site = NewSite($kinds["UTF-8, en"]);
    OpenStep2($site);
    $page = ChooseActions($site, array("upd_reg_01" => "Y"));
    CheckEqual(array("name" => "__wiz_step_length", "type" => "text", "value" => "20", "checked" => true, "disabled" => false),
        $page["fields"]["step_length"], "the step length field shows the default");
    CheckContains($page["content"], " size=\"20\"", "the field's size");
    $m = $site->Messages("en", "wizard.php");
    CheckContains($page["content"], "<p>" . $m["WZK_STEP5_STEP_LENGTH_TITLE"] . ": <input", "title of the field");
    CheckContains($page["content"], "<p><small>" . $m["WZK_STEP5_STEP_LENGTH_HINT"] . "</small></p>", "hint in small print");
    ForEachCase($cases, function ($error, $value) use ($site, $m) {
        $page = $site->Press("next", array("step_length" => strval($value)));
        if ($error === null) {
            CheckEqual("step3", $page["current"], "a good step length leads on");
            CheckEqual(strval($value), $site->ReadState("wizard", array())["vars"]["step_length"], "the step length is kept");
            $site->Press("prev");
        } else {
            CheckEqual("step2_params", $page["current"], "a bad step length keeps the parameters");
            CheckEqual(array("step_length"), $site->ErrorCodes($page), "error code");
            CheckEqual($m[$error], $page["errors"][0][0], "error text");
        }
    });
});

TestCase("Step2EscapesTheTextsOfTheData", function () {
    $release = StandardRelease();
    $release->regions[1]["name"] = "Адыгея <b>&\"'";
    $kinds = SiteKinds();
    foreach (array("windows-1251, ru", "UTF-8, en") as $label) {
        $site = NewSite($kinds[$label], $release);
        $site->SetModule(array(array("CODE" => "6\"<script>", "NAME" => "<script>alert(1)</script>", "SOCR" => "&", "LAST_UPDATE" => 0)));
        $page = OpenStep2($site);
        CheckContains($page["content"], "<td>" . $site->Text("Адыгея &lt;b&gt;&amp;&quot;&#039; Респ") . "</td>", "$label: name from the region list");
        // A code of the module that is not two digits is listed with a note, never deleted.
        $note = $site->SiteMessages($kinds[$label]["language_id"], "wizard.php")["WZK_STEP2_BAD_CODE"];
        CheckContains($page["content"], "6&quot; &lt;script&gt;alert(1)&lt;/script&gt; &amp; ($note)<br />", "$label: name and code from the module");
        Check(!isset($page["fields"]["del_reg_6\""]), "$label: no deletion of a bad code");
        CheckNotContains($page["content"], "<script>alert", "$label: no markup of the data");
        CheckNotContains($page["content"], "<b>&", "$label: no markup of the region list");
    }
});

TestCase("Step2PageFunctionsTickTheBoxesOfTheirKind", function () {
    $node = trim((string)shell_exec("command -v node || command -v nodejs"));
    if ($node === "") {
        Fail("node is needed to run the page's script");
    }
    $kinds = SiteKinds();
    $site = SiteWithLoadedRegions($kinds["UTF-8, en"]);
    $page = OpenStep2($site);
    $html = $site->Request("/bitrix/standin/wizard_page.php", array("wizard" => $site->identifier));
    $run = function ($actions) use ($node, $html) {
        $process = proc_open(array_merge(array($node, __DIR__ . "/js/step2_page.js"), $actions),
            array(0 => array("pipe", "r"), 1 => array("pipe", "w"), 2 => array("pipe", "w")), $pipes);
        fwrite($pipes[0], $html);
        fclose($pipes[0]);
        $output = stream_get_contents($pipes[1]);
        $errors = stream_get_contents($pipes[2]);
        $status = proc_close($process);
        CheckEqual("", $errors, "the page's script runs without errors (status $status)");
        $states = array();
        foreach (explode("\n", trim($output)) as $line) {
            $state = json_decode($line, true);
            $ticked = array();
            foreach ($state as $id => $checked) {
                if ($checked && preg_match('/^(upd|del)r_/', $id)) {
                    $ticked[] = $id;
                }
            }
            $states[] = implode(" ", $ticked);
        }
        return $states;
    };
    // 77 needs an update, 50 is loaded, 01 and 05 are not loaded.
    $cases = array(
        "load toggles the regions not loaded" => array(array("CheckAllLoad", "CheckAllLoad"), array("updr_01 updr_05", "")),
        "update toggles the outdated regions" => array(array("CheckAllUpdate", "CheckAllUpdate"), array("updr_77", "")),
        "delete toggles the loaded regions" => array(array("CheckAllDelete", "CheckAllDelete"), array("delr_50 delr_77", "")),
        "update unticks deletion" => array(array("CheckAllDelete", "CheckAllUpdate"), array("delr_50 delr_77", "delr_50 updr_77")),
        "delete unticks update" => array(array("CheckAllLoad", "CheckAllUpdate", "CheckAllDelete"),
            array("updr_01 updr_05", "updr_01 updr_05 updr_77", "delr_50 delr_77 updr_01 updr_05")),
        "a click on update unticks deletion" => array(array("click:delr_77", "click:updr_77"), array("delr_77", "updr_77")),
        "a click on delete unticks update" => array(array("click:updr_77", "click:delr_77"), array("updr_77", "delr_77")),
    );
    ForEachCase($cases, function ($case) use ($run) {
        CheckEqual($case[1], $run($case[0]), "ticked boxes after each action");
    });
});

RunTests();
