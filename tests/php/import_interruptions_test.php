<?php
// The processing when its requests do not end as planned: a request killed by
// the server inside the module, two requests of the wizard at the same time,
// a damaged position. Every record reaches the module exactly once.
require_once(__DIR__ . "/lib/scenario.php");

// The calls for updating the regions $codes from the standard release, in order.
function UpdateCalls($site, $release, $codes)
{
    $calls = array();
    foreach ($codes as $code) {
        $calls[] = array("StartUpdate", $code);
        foreach ($release->Region($code)["files"] as $index => $lines) {
            foreach ($lines as $fields) {
                $calls[] = array("AddEntry", $code, $index, $site->Fields($fields));
            }
        }
        $calls[] = array("FinishUpdate", $code, $site->Fields($release->RegionLine($code)), intval($release->updateTime));
    }
    return $calls;
}

// A site on step 4 with regions 77 and 05 chosen and prepared; returns the page.
function SiteOnStep4($release, $config = array())
{
    $kinds = SiteKinds();
    $site = NewSite($kinds["windows-1251, ru"], $release, $config);
    OpenStep2($site);
    ChooseActions($site, array("upd_reg_77" => "Y", "upd_reg_05" => "Y", "upd_socrbase" => null, "upd_deleted" => null));
    CheckEqual("enabled", RunChain($site, $site->Press("next"))->end, "the preparation completes");
    $page = $site->Press("next");
    CheckStep("step4", $page, "processing follows");
    $site->ForgetModuleCalls();
    return array($site, $page);
}

// Sends the import's requests as the page does, from stage 0, until one stops
// inside the module; returns that request, still running.
function RunUntilThePause($site)
{
    $stage = 0;
    for ($i = 0; $i < 50; $i++) {
        $request = $site->StartScript("import", array("STEP" => $stage, "lang" => "ru", "STEP_LENGTH" => 20));
        while ($site->Running($request) && !is_file($site->StateFolder() . "/paused.flag")) {
            usleep(1000);
        }
        if (is_file($site->StateFolder() . "/paused.flag")) {
            return $request;
        }
        $calls = ScriptCalls($site->Finish($request));
        $next = array_values(array_filter($calls, function ($call) {
            return $call["name"] == "Import";
        }));
        if (!$next) {
            Fail("the chain ended before the pause: " . Show($calls));
        }
        $stage = $next[0]["args"][0];
    }
    Fail("no request stopped inside the module");
}

TestCase("AKilledRequestFeedsNoRecordAgain", function () {
    // Where the module is when the server kills the request: before record N of a
    // file of 77 (kladr: 3 records, street: 5), with each session store.
    $cases = array(
        "the region's second record" => array("77:0:2", "files"),
        "the third record of a later file" => array("77:1:3", "files"),
        "the last record of a file" => array("77:1:5", "files"),
        "the third record, a session store without locks" => array("77:1:3", "unlocked"),
    );
    ForEachCase($cases, function ($case) {
        list($pause, $store) = $case;
        $release = StandardRelease();
        list($site, $page) = SiteOnStep4($release, array("add_entry_pause" => $pause, "session_store" => $store));
        $site->Kill(RunUntilThePause($site));
        $site->Configure(array("add_entry_pause" => ""));
        unlink($site->StateFolder() . "/paused.flag");

        // The page's "try again" goes on from the position the killed request left.
        $retry = RunChain($site, $page, 2);
        CheckEqual("enabled", $retry->end, "after try again the processing completes");
        CheckEqual(UpdateCalls($site, $release, array("77", "05")), $site->ModuleCalls(), "every record reaches the module once");
        $loaded = array_column($site->Module()["regions"], "LAST_UPDATE", "CODE");
        CheckEqual(array("0500000000000" => 1300000000, "7700000000000" => 1300000000), $loaded, "both regions are finished with the release's time");
    });
});

TestCase("TwoRequestsAtTheSameTimeFeedNothingTwice", function () {
    // A second tab (or a replayed request) asks for a portion while one is inside
    // the module: it is told to come again and changes nothing; then both tabs'
    // chains go on to the end. (PHP's own session store keeps the second request
    // waiting for the session until the first ends; a store without locks lets
    // it run at once.)
    foreach (array("unlocked") as $store) {
        $release = StandardRelease();
        list($site, $page) = SiteOnStep4($release, array("add_entry_pause" => "77:1:2", "session_store" => $store));
        $first = RunUntilThePause($site);
        $before = $site->ModuleCalls();
        foreach (array(2, 1, 0) as $stage) {
            $answer = $site->Script("import", array("STEP" => $stage, "lang" => "ru", "STEP_LENGTH" => 20));
            CheckEqual(array(array("name" => "ImportLater", "args" => array($stage))), ScriptCalls($answer), "$store, stage $stage: the page is told to send it again");
        }
        CheckEqual($before, $site->ModuleCalls(), "$store: the second request calls nothing");
        $site->Resume();
        CheckEqual(array("Import"), array_column(ScriptCalls($site->Finish($first)), "name"), "$store: the first request ends as usual");
        $site->Configure(array("add_entry_pause" => ""));

        CheckEqual("enabled", RunChain($site, $page, 2)->end, "$store: the first tab's chain completes");
        CheckEqual("enabled", RunChain($site, $page, 2)->end, "$store: the second tab's chain finds everything done");
        CheckEqual(UpdateCalls($site, $release, array("77", "05")), $site->ModuleCalls(), "$store: every record reaches the module once");
    }
});

TestCase("TheLoaderWaitsForABusyUploadFolderToo", function () {
    $kinds = SiteKinds();
    $site = NewSite($kinds["UTF-8, en"]);
    OpenStep2($site);
    ChooseActions($site, array("upd_reg_77" => "Y"));
    $page = $site->Press("next");
    $lock = fopen($site->wizardFolder . "/upload", "r");
    Check(flock($lock, LOCK_EX), "the test holds the folder");
    foreach (array("loader" => array("RunLater", 1), "import" => array("ImportLater", 2)) as $script => $expected) {
        $answer = $site->Script($script, array("STEP" => $expected[1], "lang" => "en", "STEP_LENGTH" => 20));
        CheckEqual(array(array("name" => $expected[0], "args" => array($expected[1]))), ScriptCalls($answer), "$script: sent again later");
        Check(strpos($answer, ANSWER_END) !== false, "$script: a complete answer");
    }
    CheckEqual(array("regions.csv", "run.dat"), TreeFiles($site->wizardFolder . "/upload"), "nothing is prepared");
    CheckEqual(array(), $site->ModuleCalls(), "the module is not called");
    fclose($lock);
    CheckEqual("enabled", RunChain($site, $page)->end, "once the folder is free the preparation completes");
});

TestCase("ADamagedPositionStopsTheImport", function () {
    // A position that cannot be read never starts the run again from its beginning.
    $cases = array(
        "garbage" => "not a position\n",
        "a changed number" => null,
        "empty" => "",
    );
    ForEachCase($cases, function ($bytes) {
        $release = StandardRelease();
        list($site, $page) = SiteOnStep4($release, array());
        $site->Script("import", array("STEP" => 1, "lang" => "ru", "STEP_LENGTH" => 20));
        $site->Script("import", array("STEP" => 2, "lang" => "ru", "STEP_LENGTH" => 20));
        $site->ForgetModuleCalls();
        $file = $site->wizardFolder . "/upload/progress.dat";
        if ($bytes === null) {
            // A digit added to each slot: the check sums no longer match.
            $bytes = preg_replace('/([0-9]+) ([0-9]+) /', '$1 7$2 ', file_get_contents($file));
        }
        file_put_contents($file, $bytes);
        $answer = $site->Script("import", array("STEP" => 2, "lang" => "ru", "STEP_LENGTH" => 20));
        CheckEqual(array("ImportError"), array_column(ScriptCalls($answer), "name"), "the chain stops with an error");
        CheckContains($answer, "progress.dat", "the error names the file");
        CheckEqual(array(), $site->ModuleCalls(), "the module is not called");
    });
});

TestCase("ARegionIsNeverFinishedWithoutItsLineOfTheRegionList", function () {
    // The working copy of the region list gone when 77's files are all taken:
    // FinishUpdate waits for it, and the error names it.
    $release = StandardRelease();
    list($site, $page) = SiteOnStep4($release, array());
    $list = $site->wizardFolder . "/upload/regions.csv";
    $bytes = file_get_contents($list);
    $site->Script("import", array("STEP" => 1, "lang" => "ru", "STEP_LENGTH" => 20));
    // 77's begin and its four files.
    for ($i = 0; $i < 5; $i++) {
        $site->Script("import", array("STEP" => 2, "lang" => "ru", "STEP_LENGTH" => 20));
    }
    unlink($list);
    $chain = RunChain($site, $page, 2);
    CheckEqual("error", $chain->end, "the processing stops with an error");
    CheckContains($chain->errorHtml, "regions.csv", "the error names the region list");
    $calls = $site->ModuleCalls();
    CheckEqual(array("AddEntry", "77", 3), array_slice(end($calls), 0, 3), "77 is not finished");
    file_put_contents($list, $bytes);
    CheckEqual("enabled", RunChain($site, $page, 2)->end, "with the list back the processing completes");
    CheckEqual(UpdateCalls($site, $release, array("77", "05")), $site->ModuleCalls(), "every record once, each region finished with its line");
});

TestCase("APositionLineCutShortIsPassedOver", function () {
    // A crash in the middle of writing a position leaves a part of a line after
    // the last sound one: the import goes on from the sound one.
    $release = StandardRelease();
    list($site, $page) = SiteOnStep4($release, array());
    foreach (array(1, 2, 2) as $stage) {
        $site->Script("import", array("STEP" => $stage, "lang" => "ru", "STEP_LENGTH" => 20));
    }
    file_put_contents($site->wizardFolder . "/upload/progress.dat", "0 1 4", FILE_APPEND);
    CheckEqual("enabled", RunChain($site, $page, 2)->end, "the processing completes");
    CheckEqual(UpdateCalls($site, $release, array("77", "05")), $site->ModuleCalls(), "every record reaches the module once");
});

TestCase("ASessionIdRenewedDuringTheImportStrandsNoRequest", function () {
    // The CMS renews the session's id, and so its token, at the start of the
    // import's fourth request (a portion inside region 77): that answer hands the
    // page the new token, and the requests that follow go on with it.
    $release = StandardRelease();
    list($site, $page) = SiteOnStep4($release);
    $pageToken = PageVariables($page["content"])["sessidParam"];
    file_put_contents($site->StateFolder() . "/renew_session_id", "3");

    $chain = RunChain($site, $page);
    CheckEqual("enabled", $chain->end, "the processing completes");
    CheckEqual(1, count($site->Records("session_id_renewals")), "the id was renewed once");
    $tokens = array_map(function ($step) {
        return AnswerTokens($step->response)[0];
    }, $chain->steps);
    $newToken = $tokens[3];
    Check($newToken !== $pageToken, "the renewed session has a token of its own");
    CheckEqual(array_merge(array_fill(0, 3, $pageToken), array_fill(0, count($tokens) - 3, $newToken)), $tokens,
        "from the renewing request on, every answer hands the page the new token");
    CheckEqual(UpdateCalls($site, $release, array("77", "05")), $site->ModuleCalls(), "every record reaches the module once");

    // The old token no longer makes a script act.
    list($name, $value) = explode("=", $pageToken, 2);
    $answer = $site->Request($site->wizardPath . "/scripts/import.php", array(),
        array("STEP" => 2, "lang" => "ru", "STEP_LENGTH" => 20, "RUN_ID" => PageVariables($page["content"])["runId"], $name => $value));
    CheckEqual("ImportError", ScriptCalls($answer)[0]["name"], "a request with the token before the renewal is refused");
});

RunTests();
