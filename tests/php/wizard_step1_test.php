<?php
// The welcome step: its checks of the module, the region list and the versions.
require_once(__DIR__ . "/lib/scenario.php");

function PostStep1($site)
{
    $site->StartWizard();
    return $site->Press("next");
}

TestCase("Step1RefusesWhatItCannotWorkWith", function () {
    // Each row breaks one thing; the wizard stays on step 1 with that error.
    $cases = array(
        "module not installed" => array("error1", function ($site, $release) {
            $site->Configure(array("modules" => array("zelvo.kladr" => false)));
        }),
        "no region list" => array("error2", function ($site, $release) {
            unlink($site->wizardFolder . "/source/regions.csv");
        }),
        "empty region list" => array("error2", function ($site, $release) {
            file_put_contents($site->wizardFolder . "/source/regions.csv", "");
        }),
        "update time 1199999999" => array("error3", function ($site, $release) {
            $release->updateTime = "1199999999";
            $site->PutRelease($release);
        }),
        "update time not a number" => array("error3", function ($site, $release) {
            $release->updateTime = "tomorrow";
            $site->PutRelease($release);
        }),
        "version of two numbers" => array("error3", function ($site, $release) {
            $release->requiredVersion = "1.0";
            $site->PutRelease($release);
        }),
        "version with a letter" => array("error3", function ($site, $release) {
            $release->requiredVersion = "1.0.0a";
            $site->PutRelease($release);
        }),
        "version of four numbers" => array("error3", function ($site, $release) {
            $release->requiredVersion = "1.0.0.1";
            $site->PutRelease($release);
        }),
        "module older than required" => array("error4", function ($site, $release) {
            $release->requiredVersion = "1.2.0";
            $site->PutRelease($release);
            $site->Configure(array("module_version" => "1.1.9"));
        }),
        "module without installer" => array("error4", function ($site, $release) {
            unlink($site->root . "/bitrix/modules/zelvo.kladr/install/index.php");
        }),
    );
    // The texts of the errors 1 to 3 are messages of the wizard; error 4 has its own test.
    $texts = array("error1" => "WZK_STEP1_ERROR1", "error2" => "WZK_STEP1_ERROR2", "error3" => "WZK_STEP1_ERROR3");
    $kinds = SiteKinds();
    ForEachCase($cases, function ($case) use ($kinds, $texts) {
        list($code, $breakSite) = $case;
        $site = NewSite($kinds["UTF-8, en"]);
        $breakSite($site, StandardRelease());
        $page = PostStep1($site);
        CheckEqual("step1", $page["current"], "the wizard stays on step 1");
        CheckEqual(array($code), $site->ErrorCodes($page), "error code");
        if (isset($texts[$code])) {
            $messages = $site->Messages("en", "wizard.php");
            CheckEqual($messages[$texts[$code]], $page["errors"][0][0], "error text");
            CheckEqual($messages["WZK_STEP1_ERROR_CONTENT"], $page["content"], "page of step 1 after an error");
        }
    });
});

TestCase("Step1PassesTheLimitsOfTheChecks", function () {
    $cases = array(
        "update time 1200000000" => array("1200000000", "1.0.0", "1.0.0"),
        "version with blanks around" => array("1300000000", " 1.0.0 ", "1.0.0"),
        "module newer than required" => array("1300000000", "1.0.9", "1.1.0"),
        "multi-digit groups" => array("1300000000", "1.10.0", "1.10.0"),
    );
    $kinds = SiteKinds();
    ForEachCase($cases, function ($case) use ($kinds) {
        list($updateTime, $required, $installed) = $case;
        $release = StandardRelease();
        $release->updateTime = $updateTime;
        $release->requiredVersion = $required;
        $site = NewSite($kinds["UTF-8, en"], $release, array("module_version" => $installed));
        $page = PostStep1($site);
        CheckStep("step2", $page, "step 1 lets the wizard go on");
    });
});

TestCase("Step1ShowsTheReleaseMessageInTheInterfaceLanguage", function () {
    // The texts of lines 3 and 4 of the region list, with their link, in the site's charset.
    foreach (SiteKinds() as $label => $kind) {
        $release = StandardRelease();
        $release->requiredVersion = "2.0.0";
        $site = NewSite($kind, $release);
        $page = PostStep1($site);
        CheckEqual(array("error4"), $site->ErrorCodes($page), "$label: error code");
        $expected = $kind["lang"] == "ru" ? $release->messageRu : $release->messageEn;
        CheckEqual($site->Text($expected), $page["errors"][0][0], "$label: text of error4");
    }
});

TestCase("Step1PreparesAnEmptyWorkingFolderWithTheRegionList", function () {
    foreach (SiteKinds() as $label => $kind) {
        $release = StandardRelease();
        $site = NewSite($kind, $release);
        $upload = $site->wizardFolder . "/upload";
        mkdir($upload . "/old", 0777, true);
        file_put_contents($upload . "/old/region_77_kladr.csv", "left over");
        file_put_contents($upload . "/socrbase.csv", "left over");
        $page = PostStep1($site);
        CheckStep("step2", $page, "$label: checks pass");
        CheckEqual(array("regions.csv"), TreeFiles($upload), "$label: only the region list is in upload");
        $expected = $site->Text(mb_convert_encoding(CsvBytes($release->RegionListLines()), "UTF-8", "Windows-1251"));
        CheckEqual($expected, file_get_contents($upload . "/regions.csv"), "$label: region list in the site's charset");
    }
});

TestCase("Step1ShowsWelcomeWithTheReleaseDate", function () {
    foreach (SiteKinds() as $label => $kind) {
        $site = NewSite($kind);
        $page = $site->StartWizard();
        CheckEqual("step1", $page["current"], "$label: first step");
        $messages = $site->SiteMessages($kind["language_id"], "wizard.php");
        CheckEqual($messages["WZK_STEP1_CONTENT"], $page["content"], "$label: welcome text");
        CheckContains($page["content"], TEST_MOMENT . " GMT", "$label: the welcome shows the release date");
        CheckEqual(array("next" => "step2", "prev" => null, "cancel" => "cancel"), $page["links"], "$label: links of step 1");
    }
});

RunTests();
