<?php
// The processing of the prepared files (scripts/import.php driven by js/import.js).
require_once(__DIR__ . "/lib/scenario.php");

const RELEASE_TIME = 1300000000;

// The calls the module should receive for the actions (code => "update" or
// "delete", in order) and the chosen lists, with the texts in the site's charset.
function ExpectedModuleCalls($site, $release, $actions, $socrbase, $deleted)
{
    $calls = array();
    foreach ($actions as $action) {
        list($code, $kind) = $action;
        if ($kind == "delete") {
            $calls[] = array("DeleteRegion", $code);
            continue;
        }
        $calls[] = array("StartUpdate", $code);
        foreach ($release->Region($code)["files"] as $index => $lines) {
            foreach ($lines as $fields) {
                $calls[] = array("AddEntry", $code, $index, $site->Fields($fields));
            }
        }
        $calls[] = array("FinishUpdate", $code, $site->Fields($release->RegionLine($code)), intval($release->updateTime));
    }
    if ($socrbase) {
        $calls[] = array("CleanSocrbase");
        foreach ($release->socrbase as $fields) {
            $calls[] = array("AddSocrbaseEntry", $site->Fields($fields));
        }
    }
    if ($deleted) {
        $calls[] = array("StartUpdateDeletedRegions");
        foreach ($release->deletedRegions as $fields) {
            $calls[] = array("AddDeletedRegionEntry", $site->Fields($fields), intval($release->updateTime));
        }
        $calls[] = array("FinishUpdateDeletedRegions");
    }
    return $calls;
}

// The records of scripts/log.txt: each as (action line, table, region).
function ImportLog($site)
{
    $file = $site->wizardFolder . "/scripts/log.txt";
    if (!is_file($file)) {
        return array();
    }
    $text = file_get_contents($file);
    Check(substr($text, -3) == "\n\n\n", "every record ends with two empty lines");
    $records = array();
    foreach (explode("\n\n\n", substr($text, 0, -3)) as $record) {
        $lines = explode("\n", $record);
        CheckEqual(4, count($lines), "lines of a log record: " . Show($record));
        Check(preg_match('/^[A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{1,2} [0-9]{1,2}:[0-9]{2}:[0-9]{2} \S+ [0-9]{4}$/', $lines[0]) === 1,
            "date of a log record: " . Show($lines[0]));
        Check(strpos($lines[2], "Table: ") === 0 && strpos($lines[3], "Region: ") === 0, "table and region: " . Show($record));
        $records[] = array($lines[1], substr($lines[2], 7), substr($lines[3], 8));
    }
    return $records;
}

function SiteWithOutdatedModule($kind, $release = null, $config = array())
{
    $site = NewSite($kind, $release, $config);
    $site->SetModule(array(
        $site->ModuleRegion("77", "Москва", "г", RELEASE_TIME - 86400),
        $site->ModuleRegion("66", "Свердловская", "обл", RELEASE_TIME - 86400),
    ), array(array("9", "old", "Old", "999")), 5242880);
    return $site;
}

TestCase("ImportFeedsTheModuleEveryLineOnceInOrder", function () {
    foreach (SiteKinds() as $label => $kind) {
        $release = StandardRelease();
        $site = SiteWithOutdatedModule($kind, $release);
        OpenStep2($site);
        ChooseActions($site, array("upd_reg_77" => "Y", "upd_reg_01" => "Y", "upd_reg_50" => "Y", "upd_reg_05" => "Y"));
        $site->ForgetModuleCalls();
        list($preparation, $processing, $final) = RunToFinalPage($site);

        $actions = array(array("77", "update"), array("01", "update"), array("50", "update"), array("05", "update"), array("66", "delete"));
        CheckEqual(ExpectedModuleCalls($site, $release, $actions, true, true), $site->ModuleCalls(), "$label: calls of the module");
        // 77: 4 files, 01: 2, 50: 3, 05: 3, deletion of 66: 1. A region's begin,
        // each of its files and its finish take a request of their own.
        $units = 13;
        $requests = 21;
        CheckEqual(array_merge(array(0, 1), array_fill(0, $requests, 2), array(3, 4, 5)), $processing->Stages(), "$label: stages");
        CheckEqual(array("progress.dat", "run.dat"), TreeFiles($site->wizardFolder . "/upload"), "$label: only the position and the run are left in upload at the end");

        // Progress: the units done before each request, of all units.
        $positions = array();
        foreach (array_slice($processing->steps, 2, $requests) as $step) {
            CheckEqual(strval($units), $step->progress["AMOUNT"], "$label: amount");
            $positions[] = intval($step->progress["POS"]);
        }
        CheckEqual(array(0, 0, 1, 2, 3, 4, 4, 4, 5, 6, 6, 6, 7, 8, 9, 9, 9, 10, 11, 12, 12), $positions, "$label: positions");
        $m = $site->SiteMessages($kind["language_id"], "scripts/import.php");
        $first = $processing->steps[2]->progress;
        CheckEqual($m["WZK_IMPORT_TOTAL"] . ", " . $m["WZK_IMPORT_INSTALLING_REGION"] . ": " . $site->Text("Москва г"), $first["MESSAGE"], "$label: first message");
        CheckEqual($m["WZK_IMPORT_ACTION"] . " 1 " . $m["WZK_IMPORT_FROM"] . " 4", $first["MESSAGE2"], "$label: first second line");
        $region50 = $processing->steps[15]->progress;
        CheckEqual($m["WZK_IMPORT_ACTION"] . " 3 " . $m["WZK_IMPORT_FROM"] . " 3", $region50["MESSAGE2"], "$label: altnames file of 50 is its third");
        $deletion = $processing->steps[22]->progress;
        CheckEqual($m["WZK_IMPORT_TOTAL"] . ", " . $m["WZK_IMPORT_DELETING_REGION"] . ": " . $site->Text("Свердловская обл"), $deletion["MESSAGE"], "$label: deletion");
        CheckEqual($m["WZK_IMPORT_ACTION"] . " 1 " . $m["WZK_IMPORT_FROM"] . " 1", $deletion["MESSAGE2"], "$label: deletion second line");

        // Texts and scripts of the stages.
        $steps = $processing->steps;
        CheckEqual("<br />" . $m["WZK_IMPORT_PREPARE_REGIONS"], $steps[0]->Html(), "$label: stage 0");
        CheckEqual(array("Import"), $steps[0]->CallNames(), "$label: stage 0 calls");
        CheckEqual($m["WZK_IMPORT_DONE"] . "<br />" . $m["WZK_IMPORT_DO_REGIONS_ACTIONS"], $steps[1]->Html(), "$label: stage 1");
        CheckEqual(array("jsPB.Init", "Import"), $steps[1]->CallNames(), "$label: stage 1 calls");
        CheckEqual("progress", $steps[1]->calls[0]["args"][0], "$label: the bar goes into progress");
        $lastPortion = $steps[1 + $requests];
        CheckEqual(array("jsPB.Update", "Import", "jsPB.Remove"), $lastPortion->CallNames(), "$label: after the last action");
        CheckEqual(array(100, 3, true), array($lastPortion->calls[0]["args"][0], $lastPortion->calls[1]["args"][0], $lastPortion->calls[2]["args"][0]),
            "$label: jsPB.Update(100), Import(3), jsPB.Remove(true)");
        CheckEqual($m["WZK_IMPORT_DONE"] . "<br />" . $m["WZK_IMPORT_INSTALLING_SOCRBASE"], $lastPortion->Html(), "$label: actions done");
        CheckEqual($m["WZK_IMPORT_DONE"] . "<br />" . $m["WZK_IMPORT_INSTALLING_DELETED"], $steps[2 + $requests]->Html(), "$label: stage 3");
        CheckEqual($m["WZK_IMPORT_DONE"], $steps[3 + $requests]->Html(), "$label: stage 4");
        CheckEqual("<br /><br />" . $m["WZK_IMPORT_ALL_DONE"], $steps[4 + $requests]->Html(), "$label: stage 5");
        CheckEqual(array("EnableButton"), $steps[4 + $requests]->CallNames(), "$label: stage 5 calls");

        // One log record per portion of an update.
        $log = array();
        foreach (array("77" => array(0, 1, 2, 3), "01" => array(0, 1), "50" => array(0, 1, 3), "05" => array(0, 1, 2)) as $code => $indices) {
            foreach ($indices as $index) {
                $log[] = array("Action: update", array("KLADR", "STREET", "DOMA", "ALTNAMES")[$index], strval($code));
            }
        }
        CheckEqual($log, ImportLog($site), "$label: log");

        // The module now holds the release's regions, loaded with its update time.
        $loaded = array();
        foreach ($site->Module()["regions"] as $region) {
            $loaded[] = array($region["CODE"], $region["LAST_UPDATE"]);
        }
        CheckEqual(array(array("0100000000000", 1300000000), array("0500000000000", 1300000000), array("5000000000000", 1300000000),
            array("7700000000000", 1300000000)), $loaded, "$label: regions of the module");
    }
});

TestCase("ImportResumesAPortionExactlyWhereItStopped", function () {
    // Every line takes as long as a portion may: each portion adds one line and
    // stops, the portion after the last line finds the end of the file.
    $release = new Release();
    $release->AddRegion("01", "Адыгея", "Респ", array(
        KladrLines("01", array("Майкоп; центр", "Адыгейск", "Яблоновский")),
        array(),
        array(),
        AltnamesLines("01", 1),
    ));
    $release->socrbase = array(array("1", "г", "Город", "103"));
    $kinds = SiteKinds();
    foreach (array("windows-1251, ru", "UTF-8, en") as $label) {
        $site = NewSite($kinds[$label], $release, array("add_entry_delay_ms" => 1000));
        $m = $site->SiteMessages($kinds[$label]["language_id"], "scripts/import.php");
        OpenStep2($site);
        ChooseActions($site, array("upd_reg_01" => "Y", "upd_socrbase" => null, "upd_deleted" => null));
        list($preparation, $processing, $final) = RunToFinalPage($site, 1);

        CheckEqual(ExpectedModuleCalls($site, $release, array(array("01", "update")), false, false), $site->ModuleCalls(), "$label: calls");
        // Byte positions of the line ends of the kladr file in the site's charset.
        $kladr = $site->Text(mb_convert_encoding(CsvBytes($release->Region("01")["files"][0]), "UTF-8", "Windows-1251"));
        $ends = array();
        for ($pos = strpos($kladr, "\n"); $pos !== false; $pos = strpos($kladr, "\n", $pos + 1)) {
            $ends[] = $pos + 1;
        }
        CheckEqual(array(
            array("Action: update", "KLADR", "01"),
            array("Action: update(continued from position " . $ends[0] . ")", "KLADR", "01"),
            array("Action: update(continued from position " . $ends[1] . ")", "KLADR", "01"),
            array("Action: update(continued from position " . $ends[2] . ")", "KLADR", "01"),
            array("Action: update", "STREET", "01"),
            array("Action: update", "ALTNAMES", "01"),
            array("Action: update(continued from position " . strlen(CsvBytes(AltnamesLines("01", 1))) . ")", "ALTNAMES", "01"),
        ), ImportLog($site), "$label: log of the portions");

        $portions = array();
        foreach ($processing->steps as $step) {
            if ($step->stage == 2) {
                $portions[] = $step->progress["POS"] . " " . $step->progress["MESSAGE2"];
            }
        }
        $action = $m["WZK_IMPORT_ACTION"];
        $from = $m["WZK_IMPORT_FROM"];
        $percent = function ($pos) use ($kladr) {
            return intval(round($pos / strlen($kladr) * 100));
        };
        // The region's begin and finish are requests of their own.
        CheckEqual(array(
            "0 $action 1 $from 3",
            "0 $action 1 $from 3",
            "0 $action 1 $from 3 (" . $percent($ends[0]) . "%)",
            "0 $action 1 $from 3 (" . $percent($ends[1]) . "%)",
            "0 $action 1 $from 3 (100%)",
            "1 $action 2 $from 3",
            "2 $action 3 $from 3",
            "2 $action 3 $from 3 (100%)",
            "3 $action 3 $from 3",
        ), $portions, "$label: progress of the portions");
    }
});

TestCase("ImportKnowsTheUpdateTimeWithoutRegionFiles", function () {
    // Only deletions (the region the release lacks) and, in one row, the old names list.
    $cases = array(
        "only deletions" => array(array("upd_socrbase" => null, "upd_deleted" => null), false, array(0, 2, 5)),
        "deletions and old names" => array(array("upd_socrbase" => null), true, array(0, 2, 4, 5)),
    );
    $kinds = SiteKinds();
    ForEachCase($cases, function ($case) use ($kinds) {
        list($changes, $deleted, $stages) = $case;
        $release = StandardRelease();
        $site = SiteWithOutdatedModule($kinds["UTF-8, en"], $release);
        OpenStep2($site);
        ChooseActions($site, $changes);
        $site->ForgetModuleCalls();
        list($preparation, $processing, $final) = RunToFinalPage($site);
        CheckEqual($stages, $processing->Stages(), "stages");
        CheckEqual(ExpectedModuleCalls($site, $release, array(array("66", "delete")), false, $deleted), $site->ModuleCalls(), "calls");
        // 77 stays loaded from before the release: the final page counts it as outdated.
        $m = $site->Messages("en", "wizard.php");
        CheckContains($final["content"], $m["WZK_FINALSTEP_REGIONS_NEED_TO_UPDATE"] . ": 1<br />", "outdated regions on the final page");
    });
});

TestCase("ImportOfTheListsAloneAndAgain", function () {
    $release = StandardRelease();
    $kinds = SiteKinds();
    $site = SiteWithOutdatedModule($kinds["windows-1251, ru"], $release);
    OpenStep2($site);
    ChooseActions($site, array("del_reg_77" => "Y", "upd_deleted" => null));
    $site->ForgetModuleCalls();
    list($preparation, $processing, $final) = RunToFinalPage($site);
    CheckEqual(array(0, 2, 2, 3, 5), $processing->Stages(), "stages");
    CheckEqual(ExpectedModuleCalls($site, $release, array(array("77", "delete"), array("66", "delete")), true, false),
        $site->ModuleCalls(), "calls");
    CheckEqual($site->Fields(array("1", "г", "Город", "103")), $site->Module()["socrbase"][0], "the module has the release's type names");

    // A repeated request after the final page finds no choice to act on: the list stays as it is.
    $site->ForgetModuleCalls();
    $response = $site->Script("import", array("STEP" => 3, "lang" => "ru", "STEP_LENGTH" => 20));
    CheckEqual(array(), $site->ModuleCalls(), "no call for a wizard that has finished");
    CheckEqual(count($release->socrbase), count($site->Module()["socrbase"]), "the type names stay");
    CheckEqual(array("ImportError"), array_column(ScriptCalls($response), "name"), "the page is told");

    // Within the wizard, a repeated request for a list already replaced leaves it as it is too.
    $site->ChangeSession(array("wzkladr_actions" => array(), "wzkladr_update_socrbase" => true, "wzkladr_run_id" => "1a2b"));
    $response = $site->Script("import", array("STEP" => 3, "lang" => "ru", "STEP_LENGTH" => 20));
    CheckEqual(array(), $site->ModuleCalls(), "no call for a list that is gone");
    CheckEqual(array("Import"), array_column(ScriptCalls($response), "name"), "the chain goes on");
});

TestCase("ImportRaisesOnlyATimeLimitShorterThanAPortion", function () {
    // PHP's limit before the request, step length => limit while the module is called
    $cases = array(
        "no limit" => array("0", 20, "0"),
        "shorter than a portion" => array("5", 20, "25"),
        "as long as a portion" => array("20", 20, "25"),
        "a margin of a quarter" => array("30", 40, "50"),
        "longer than a portion" => array("60", 20, "60"),
    );
    $kinds = SiteKinds();
    ForEachCase($cases, function ($case) use ($kinds) {
        list($limit, $stepLength, $expected) = $case;
        $site = NewSite($kinds["UTF-8, en"]);
        OpenStep2($site);
        ChooseActions($site, array("upd_reg_05" => "Y"));
        RunChain($site, $site->Press("next"));
        $site->Script("import", array("STEP" => 1, "lang" => "en", "STEP_LENGTH" => $stepLength));
        // The region's begin, then its first portion.
        $site->Script("import", array("STEP" => 2, "lang" => "en", "STEP_LENGTH" => $stepLength));
        $site->Script("import", array("STEP" => 2, "lang" => "en", "STEP_LENGTH" => $stepLength), array("max_execution_time" => $limit));
        CheckEqual(array($expected), array_unique($site->Records("time_limits")), "time limit of the portion");
    });
});

TestCase("ImportTakesAStepLengthOfAnyTextWithoutAPhpMessage", function () {
    // STEP_LENGTH as the request carries it => the time limit of the portion
    // under a limit of 30 s (every PHP message fails the request).
    $cases = array(
        "twenty digits" => array("99999999999999999999", "4500"),
        "an hour and a second" => array("3601", "4500"),
        "a list" => array(array("5"), "30"),
    );
    $kinds = SiteKinds();
    ForEachCase($cases, function ($case) use ($kinds) {
        list($stepLength, $expected) = $case;
        $release = StandardRelease();
        $site = NewSite($kinds["UTF-8, en"], $release);
        OpenStep2($site);
        ChooseActions($site, array("upd_reg_05" => "Y", "upd_socrbase" => null, "upd_deleted" => null));
        RunChain($site, $site->Press("next"));
        $site->ForgetModuleCalls();
        $site->Script("import", array("STEP" => 1, "lang" => "en", "STEP_LENGTH" => $stepLength));
        foreach (array("the region's begin", "its first portion") as $what) {
            $response = $site->Script("import", array("STEP" => 2, "lang" => "en", "STEP_LENGTH" => $stepLength), array("max_execution_time" => "30"));
            CheckEqual(array("Import"), array_column(ScriptCalls($response), "name"), "$what: the chain goes on");
        }
        CheckEqual(array($expected), array_unique($site->Records("time_limits")), "time limit of the portion");
        CheckEqual(array("StartUpdate", "05"), $site->ModuleCalls()[0], "the region is begun");
    });
});

TestCase("ARepeatedStartOfTheListsAloneGoesOnWithTheLists", function () {
    // Only the two lists chosen: stage 1 sent again (a reload, a replayed request)
    // answers without a PHP message and leads to the lists.
    $kinds = SiteKinds();
    foreach (array(array(array(), 3), array(array("upd_socrbase" => null), 4)) as $case) {
        list($changes, $next) = $case;
        $site = NewSite($kinds["windows-1251, ru"]);
        OpenStep2($site);
        ChooseActions($site, $changes);
        $site->ForgetModuleCalls();
        $response = $site->Script("import", array("STEP" => 1, "lang" => "ru", "STEP_LENGTH" => 20));
        $calls = ScriptCalls($response);
        CheckEqual(array("jsPB.Update", "Import", "jsPB.Remove"), array_column($calls, "name"), "stage 1 leads on");
        CheckEqual($next, $calls[1]["args"][0], "to the first chosen list");
        CheckEqual(array(), $site->ModuleCalls(), "the module is not called");
    }
});

TestCase("ImportShortensAPortionWhereTheTimeLimitCannotBeRaised", function () {
    // A host that has disabled set_time_limit: PHP's limit, step length => records
    // of a file of three lines, at 1.1 s each, that the first portion takes.
    $cases = array(
        "no limit" => array("0", 20, 3),
        "a limit of 6 s for portions of 20 s" => array("6", 20, 1),
    );
    $kinds = SiteKinds();
    ForEachCase($cases, function ($case) use ($kinds) {
        list($limit, $stepLength, $records) = $case;
        $site = NewSite($kinds["UTF-8, en"]);
        OpenStep2($site);
        ChooseActions($site, array("upd_reg_77" => "Y", "upd_socrbase" => null, "upd_deleted" => null));
        RunChain($site, $site->Press("next"));
        $site->Script("import", array("STEP" => 1, "lang" => "en", "STEP_LENGTH" => $stepLength));
        $site->Script("import", array("STEP" => 2, "lang" => "en", "STEP_LENGTH" => $stepLength));
        $site->Configure(array("add_entry_delay_ms" => 1100));
        $site->ForgetModuleCalls();
        $site->Script("import", array("STEP" => 2, "lang" => "en", "STEP_LENGTH" => $stepLength),
            array("max_execution_time" => $limit, "disable_functions" => "set_time_limit"));
        $added = array_filter($site->ModuleCalls(), function ($call) {
            return $call[0] == "AddEntry";
        });
        CheckEqual($records, count($added), "records taken by the first portion");
    });
});

TestCase("ImportStopsAtAMissingPreparedFileAndGoesOnWhenItIsBack", function () {
    // The file removed between preparation and processing. Either way region 50 is
    // not begun without it, and every record reaches the module once in the end.
    $cases = array(
        "the region's first file" => "region_50_kladr.csv",
        "a later file of the region" => "region_50_altnames.csv",
    );
    $kinds = SiteKinds();
    ForEachCase($cases, function ($name) use ($kinds) {
        $release = StandardRelease();
        $site = NewSite($kinds["UTF-8, en"], $release);
        OpenStep2($site);
        ChooseActions($site, array("upd_reg_77" => "Y", "upd_reg_50" => "Y", "upd_socrbase" => null, "upd_deleted" => null));
        CheckEqual("enabled", RunChain($site, $site->Press("next"))->end, "the preparation completes");
        $page = $site->Press("next");
        $file = $site->wizardFolder . "/upload/" . $name;
        $bytes = file_get_contents($file);
        unlink($file);
        $site->ForgetModuleCalls();

        $chain = RunChain($site, $page);
        CheckEqual("error", $chain->end, "the processing stops with an error");
        CheckEqual(2, $chain->errorStage, "at a portion");
        $m = $site->Messages("en", "scripts/import.php");
        $region = $m["WZK_IMPORT_INSTALLING_REGION"] . ": 50 " . $site->Session()["wzkladr_names"]["50"];
        CheckEqual("<br /><div style=\"color: red;\">" . $m["WZK_IMPORT_FILE_ERROR"] . " $name ($region)</div>", $chain->errorHtml,
            "the error names the file and the region");
        $calls = $site->ModuleCalls();
        CheckEqual(ExpectedModuleCalls($site, $release, array(array("77", "update")), false, false), $calls, "77 done, 50 not begun");

        file_put_contents($file, $bytes);
        $retry = RunChain($site, $page, 2, $chain->Last()->progress);
        CheckEqual("enabled", $retry->end, "after try again the processing completes");
        CheckEqual(ExpectedModuleCalls($site, $release, array(array("77", "update"), array("50", "update")), false, false),
            $site->ModuleCalls(), "every record once");
    });
});

TestCase("ImportResumesExactlyAfterTheModuleFails", function () {
    // The module fails on record N of a file of 77 (kladr: 3 records, street: 5),
    // by an exception or a PHP error; try again goes on with record N, and the
    // region is begun once.
    $cases = array(
        "exception on the region's first record" => array(0, 1, "exception"),
        "exception on the first record of a file" => array(1, 1, "exception"),
        "exception on the third record" => array(1, 3, "exception"),
        "exception on the last record" => array(1, 5, "exception"),
        "PHP error on the third record" => array(1, 3, "error"),
    );
    $kinds = SiteKinds();
    ForEachCase($cases, function ($case) use ($kinds) {
        list($fileIndex, $failAt, $kind) = $case;
        $release = StandardRelease();
        $site = NewSite($kinds["windows-1251, ru"], $release);
        OpenStep2($site);
        ChooseActions($site, array("upd_reg_77" => "Y", "upd_reg_05" => "Y", "upd_socrbase" => null, "upd_deleted" => null));
        RunChain($site, $site->Press("next"));
        $page = $site->Press("next");
        $site->ForgetModuleCalls();
        $site->Configure(array("add_entry_failure" => "77:$fileIndex:$failAt", "add_entry_failure_kind" => $kind));
        $site->allowPhpErrors = ($kind == "error");

        $chain = RunChain($site, $page);
        CheckEqual("error", $chain->end, "the failure is shown on the page");
        CheckEqual(2, $chain->errorStage, "at a portion");
        $m = $site->Messages("ru-windows-1251", "scripts/import.php");
        CheckContains($chain->errorHtml, $m["WZK_IMPORT_ERROR"] . " the module stand-in fails on record $failAt", "with the module's message");
        CheckEqual($failAt - 1, $site->Session()["wzkladr_import_pos"] > 0 ? substr_count(
            substr(file_get_contents($site->wizardFolder . "/upload/" . RegionFileName("77", $fileIndex)), 0, $site->Session()["wzkladr_import_pos"]), "\n") : 0,
            "the saved position is after the records taken");

        $site->allowPhpErrors = false;
        $retry = RunChain($site, $page, 2, $chain->Last()->progress);
        CheckEqual("enabled", $retry->end, "after try again the processing completes");
        CheckEqual(ExpectedModuleCalls($site, $release, array(array("77", "update"), array("05", "update")), false, false),
            $site->ModuleCalls(), "every record reaches the module once");
    });
});

TestCase("ImportFinishesARegionOnlyWithAValidUpdateTime", function () {
    // Line 1 of the working copy changed after step 1 (SQL-like text, nothing, a time
    // before 2008): the region's records are taken, but it is not finished with a
    // time of 0 or a text; the processing stops naming the region list.
    $cases = array("a text" => "1300000000' OR '1'='1", "nothing" => "", "too early" => "1199999999");
    $kinds = SiteKinds();
    ForEachCase($cases, function ($line) use ($kinds) {
        $release = StandardRelease();
        $site = SiteWithOutdatedModule($kinds["UTF-8, en"], $release);
        OpenStep2($site);
        ChooseActions($site, array("upd_reg_05" => "Y", "upd_socrbase" => null, "upd_deleted" => null));
        CheckEqual("enabled", RunChain($site, $site->Press("next"))->end, "the preparation completes");
        $page = $site->Press("next");
        $file = $site->wizardFolder . "/upload/regions.csv";
        file_put_contents($file, preg_replace('/^[0-9]+\n/', $line . "\n", file_get_contents($file)));
        $site->ForgetModuleCalls();
        $chain = RunChain($site, $page);
        CheckEqual("error", $chain->end, "the processing stops with an error");
        CheckContains($chain->errorHtml, "regions.csv", "the error names the region list");
        CheckEqual(array(), array_values(array_filter($site->ModuleCalls(), function ($call) {
            return $call[0] == "FinishUpdate";
        })), "the region is not finished");
        CheckEqual(true, is_file($site->wizardFolder . "/upload/unfinished.dat"), "the region stays recorded as unfinished");
    });
});

TestCase("ImportRefusesARegionCodeThatIsNotTwoDigits", function () {
    // Each code names a prepared file that exists, so that only the check of the code refuses it.
    $cases = array(
        "one digit" => array("1", array("upload/region_1_kladr.csv")),
        "three digits" => array("777", array("upload/region_777_kladr.csv")),
        "a line end after the digits" => array("77\n", array("upload/region_77\n_kladr.csv")),
        "a way out of the folder" => array("7/../77", array("upload/region_7/", "upload/77_kladr.csv")),
    );
    $kinds = SiteKinds();
    ForEachCase($cases, function ($case) use ($kinds) {
        list($code, $paths) = $case;
        $site = NewSite($kinds["UTF-8, en"]);
        foreach ($paths as $path) {
            if (substr($path, -1) == "/") {
                MakeFolder($site->wizardFolder . "/" . $path);
            } else {
                WriteBytes($site->wizardFolder . "/" . $path, "a;b\n");
            }
        }
        foreach (array("update", "delete") as $kind) {
            $site->SetSession(array(
                "wzkladr_actions" => array(array("code" => $code, "name" => "x", "action" => $kind, "data" => array())),
                "wzkladr_file_list" => array(array("code" => $code, "name" => "x")),
                "wzkladr_sizes" => array($code => array(4, 4, 0, 0)),
                "wzkladr_progress_counter" => 2,
                "wzkladr_run_id" => "1a2b",
            ));
            $response = $site->Script("import", array("STEP" => 2, "lang" => "en", "STEP_LENGTH" => 20));
            CheckEqual(array("ImportError"), array_column(ScriptCalls($response), "name"), "$kind: the chain stops with an error");
            CheckContains($response, "color: red", "$kind: a red message");
            CheckEqual(array(), $site->ModuleCalls(), "$kind: the module is not called");
            CheckEqual(0, $site->Session()["wzkladr_import_action_index"], "$kind: no progress");
            foreach ($paths as $path) {
                Check(file_exists($site->wizardFolder . "/" . $path), "$kind: $path is left as it is");
            }
        }
    });
});

RunTests();
