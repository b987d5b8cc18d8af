<?php
// Helpers of the wizard: sizes in megabytes, the language of the scripts, the
// right on the module that both scripts ask for.
require_once(__DIR__ . "/lib/scenario.php");

TestCase("GetSizeInMbWritesTwoDecimalsAndAtLeast0.01", function () {
    $cases = array(
        5242880 => "5.00", 1000 => "0.01", 0 => "0.01", 10485 => "0.01", 10486 => "0.01", 15729 => "0.02",
        1048576 => "1.00", 1572864 => "1.50", 1294379827 => "1234.42",
    );
    $kinds = SiteKinds();
    $site = NewSite($kinds["UTF-8, en"]);
    $output = $site->RunInPage('require_once($_SERVER["DOCUMENT_ROOT"] . "/bitrix/modules/main/classes/general/wizard.php");'
        . 'include($_SERVER["DOCUMENT_ROOT"] . "' . $site->wizardPath . '/wizard.php");'
        . 'foreach (array(' . implode(", ", array_keys($cases)) . ') as $bytes) echo $bytes, "=", GetSizeInMb($bytes), "\n";');
    $shown = array();
    foreach (explode("\n", trim($output)) as $line) {
        list($bytes, $megabytes) = explode("=", $line);
        $shown[$bytes] = $megabytes;
    }
    ForEachCase($cases, function ($expected, $bytes) use ($shown) {
        CheckEqual($expected, $shown[$bytes], "megabytes");
    });
});

TestCase("ScriptsTakeTheirLanguageFromTheRequest", function () {
    // site charset, "lang" of the request => language folder
    $cases = array(
        "en" => array("UTF-8", "en", "en"),
        "three letters" => array("UTF-8", "eng", "en"),
        "with a hyphen" => array("UTF-8", "r-u", "en"),
        "missing" => array("UTF-8", null, "en"),
        "with a line end" => array("UTF-8", "ru\n", "en"),
        "a path" => array("UTF-8", "../ru", "en"),
        "ru on a UTF-8 site" => array("UTF-8", "ru", "ru-utf-8"),
        "ru on a Windows-1251 site" => array("windows-1251", "ru", "ru-windows-1251"),
    );
    ForEachCase($cases, function ($case) {
        list($charset, $lang, $folder) = $case;
        $site = NewSite(array("charset" => $charset, "language_id" => "en", "lang" => "en"));
        $site->SetSession(array("wzkladr_actions" => array(), "wzkladr_file_list" => array(), "wzkladr_run_id" => "1a2b"));
        $scripts = array("loader" => array(4, "WZK_LOADER_ALL_LOADED"), "import" => array(5, "WZK_IMPORT_ALL_DONE"));
        foreach ($scripts as $script => $last) {
            list($stage, $key) = $last;
            $parameters = array("STEP" => $stage);
            if ($lang !== null) {
                $parameters["lang"] = $lang;
            }
            $response = $site->Script($script, $parameters);
            $messages = $site->Messages($folder, "scripts/$script.php");
            CheckEqual("<br /><br />" . $messages[$key], HtmlWithoutScripts($response), "$script: text of the last stage");
            $loaded = $site->Records("wizard_lang");
            CheckEqual("$folder/scripts/$script.php", end($loaded), "$script: language file loaded");
        }
    });
});

TestCase("ScriptsDoNothingWithoutTheRightToWrite", function () {
    // right on the module => allowed
    $cases = array("D" => false, "R" => false, "W" => true, "X" => true);
    $kinds = SiteKinds();
    ForEachCase($cases, function ($allowed, $right) use ($kinds) {
        $site = NewSite($kinds["windows-1251, ru"], null, array("rights" => array("zelvo.kladr" => $right)));
        $session = array(
            "wzkladr_file_list" => array(array("code" => "77", "name" => "x")),
            "wzkladr_actions" => array(array("code" => "77", "name" => "x", "action" => "delete")),
            "wzkladr_sizes" => array("77" => array(1, 1, 1, 1)),
            "wzkladr_progress_counter" => 1,
            "wzkladr_run_id" => "1a2b",
        );
        foreach (array("loader" => array(1, "WZK_LOADER_ERROR_ACCESS_DENIED"), "import" => array(2, "WZK_IMPORT_ERROR_ACCESS_DENIED")) as $script => $case) {
            list($stage, $key) = $case;
            $site->SetSession($session);
            $response = $site->Script($script, array("STEP" => $stage, "lang" => "ru", "STEP_LENGTH" => 20));
            $denied = $site->Messages("ru-windows-1251", "scripts/$script.php")[$key];
            if ($allowed) {
                CheckNotContains($response, $denied, "$script: works");
                Check($site->Session() != $session, "$script: does its stage");
            } else {
                CheckEqual($denied, $response, "$script: only the access-denied text");
                CheckEqual($session, $site->Session(), "$script: the session is not touched");
                CheckEqual(array(), $site->ModuleCalls(), "$script: the module is not called");
                CheckEqual(array("run.dat"), TreeFiles($site->wizardFolder . "/upload"), "$script: nothing prepared (the run is step 2's)");
            }
        }
    });
});

TestCase("ScriptsActOnlyOnTheWizardsOwnRequests", function () {
    // How the request is made => what the session holds before it. Every row must
    // leave the module, the prepared files and the session as they were.
    $kinds = SiteKinds();
    $chosen = function ($site) {
        OpenStep2($site);
        ChooseActions($site, array("upd_reg_05" => "Y", "del_reg_77" => "Y"));
        RunChain($site, $site->Press("next"));
        $site->Press("next");
        return true;
    };
    $cases = array(
        "a GET with the token" => array($chosen, "GET", "token"),
        "a POST without the token" => array($chosen, "POST", null),
        "a POST with another token" => array($chosen, "POST", "0123456789abcdef0123456789abcdef"),
        "after Cancel" => array(function ($site) {
            OpenStep2($site);
            ChooseActions($site, array("upd_reg_05" => "Y", "del_reg_77" => "Y"));
            RunChain($site, $site->Press("next"));
            CheckStep("cancel", $site->Press("cancel"), "Cancel on the preparation page");
            return false;
        }, "POST", "token"),
        "after Cancel on step 2" => array(function ($site) {
            OpenStep2($site);
            ChooseActions($site, array("del_reg_77" => "Y"));
            $site->Press("prev");
            CheckStep("cancel", $site->Press("cancel"), "Cancel on step 2");
            return false;
        }, "POST", "token"),
        "after step 1 was posted again" => array(function ($site) {
            OpenStep2($site);
            ChooseActions($site, array("del_reg_77" => "Y"));
            $site->StartWizard();
            $site->Press("next");
            return false;
        }, "POST", "token"),
    );
    ForEachCase($cases, function ($case) use ($kinds) {
        list($prepare, $method, $token) = $case;
        $site = NewSite($kinds["UTF-8, en"]);
        $site->SetModule(array($site->ModuleRegion("77", "Москва", "г", 1200000000)));
        $choiceStands = $prepare($site);
        $session = $site->Session();
        if (!$choiceStands) {
            foreach (array("wzkladr_actions", "wzkladr_file_list", "wzkladr_progress_counter", "wzkladr_update_socrbase",
                "wzkladr_loader_action_index", "wzkladr_import_action_index") as $key) {
                Check(!array_key_exists($key, $session), "$key is gone from the session");
            }
        }
        $upload = TreeFiles($site->wizardFolder . "/upload");
        $site->ForgetModuleCalls();
        foreach (array("loader" => array(1, "RunError", "WZK_LOADER_ERROR_REQUEST"), "import" => array(2, "ImportError", "WZK_IMPORT_ERROR_REQUEST")) as $script => $expected) {
            list($stage, $function, $key) = $expected;
            $parameters = array("STEP" => $stage, "lang" => "en", "STEP_LENGTH" => 20);
            if ($token !== null) {
                $parameters["sessid"] = ($token == "token") ? $site->SessionToken() : $token;
            }
            $path = $site->wizardPath . "/scripts/$script.php";
            $response = ($method == "GET") ? $site->Request($path, $parameters) : $site->Request($path, array(), $parameters);
            $calls = ScriptCalls($response);
            CheckEqual(array($function), array_column($calls, "name"), "$script: the page is told of the error");
            CheckContains($calls[0]["args"][1], $site->Messages("en", "scripts/$script.php")[$key], "$script: the error text");
            CheckContains($response, ANSWER_END, "$script: a complete answer");
            CheckEqual(array(), $site->ModuleCalls(), "$script: the module is not called");
            CheckEqual($upload, TreeFiles($site->wizardFolder . "/upload"), "$script: the prepared files stay as they are");
            CheckEqual($session, $site->Session(), "$script: the session is not touched");
        }
    });
});

RunTests();
