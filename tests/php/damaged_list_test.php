<?php
// A damaged or vanished region list must never turn into deletions: step 2
// deletes every loaded region that it does not find in the list.
require_once(__DIR__ . "/lib/scenario.php");

const RELEASE_TIME = 1300000000;

// The region list of the standard release with one change to its lines
// (Windows-1251 bytes, LF line ends; line 1 is $lines[0]).
function ChangedRegionList($change)
{
    $release = StandardRelease();
    $lines = explode("\n", rtrim(CsvBytes($release->RegionListLines()), "\n"));
    return implode("\n", $change($lines)) . "\n";
}

function SiteWithTwoLoadedRegions($kind)
{
    $site = NewSite($kind);
    $site->SetModule(array(
        $site->ModuleRegion("77", "Москва", "г", RELEASE_TIME - 86400),
        $site->ModuleRegion("66", "Свердловская", "обл", RELEASE_TIME - 86400),
    ));
    return $site;
}

// After a refused list, what a stale page of step 2 (another tab, a reload) can
// still do: show step 2 and post it. Nothing may be chosen for deletion.
function CheckStep2OffersNothing($site, $what)
{
    $page = $site->ShowStepPage("step2");
    $m = $site->Messages("en", "wizard.php");
    CheckContains($page["content"], $m["WZK_STEP2_ERROR_NO_LIST"], "$what: step 2 says the list cannot be read");
    CheckEqual(null, $page["links"]["next"], "$what: step 2 offers no Next");
    CheckEqual("step1", $page["links"]["prev"], "$what: step 2 offers the way back");
    CheckEqual(array(), array_keys($page["fields"]), "$what: step 2 shows no box and no hidden deletion");
    // A changed page that posts deletions anyway.
    $page = $site->Press("next", array("del_reg_77" => "Y", "del_reg_66" => "Y"));
    CheckEqual(array("no_list"), $site->ErrorCodes($page), "$what: the post of step 2 is refused");
    $session = $site->Session();
    Check(!isset($session["wzkladr_actions"]), "$what: no actions are stored");
}

TestCase("DamagedRegionListsStopAtStep1AndDeleteNothing", function () {
    // change of the list => error code, line named by the error (0: none)
    $cases = array(
        "only the four header lines" => array(function ($l) {
            return array_slice($l, 0, 4);
        }, "error5", 5),
        "a stray quote before a name" => array(function ($l) {
            $l[5] = preg_replace('/^01;/', "01;\"", $l[5]);
            return $l;
        }, "error5", 6),
        "a line with too few fields" => array(function ($l) {
            $l[6] = implode(";", array_slice(explode(";", $l[6]), 0, 12));
            return $l;
        }, "error5", 7),
        "a size that is not a number" => array(function ($l) {
            $fields = explode(";", $l[7]);
            $fields[11] = "12a";
            $l[7] = implode(";", $fields);
            return $l;
        }, "error5", 8),
        "a negative size" => array(function ($l) {
            $fields = explode(";", $l[4]);
            $fields[9] = "-5";
            $l[4] = implode(";", $fields);
            return $l;
        }, "error5", 5),
        "a negative size in the last size column" => array(function ($l) {
            $fields = explode(";", $l[6]);
            $fields[12] = "-1";
            $l[6] = implode(";", $fields);
            return $l;
        }, "error5", 7),
        "a code of one digit" => array(function ($l) {
            $l[5] = preg_replace('/^01;/', "1;", $l[5]);
            return $l;
        }, "error5", 6),
        "a code that an earlier line has" => array(function ($l) {
            $l[6] = preg_replace('/^[0-9]{2};/', substr($l[4], 0, 3), $l[6]);
            return $l;
        }, "error5", 7),
        "an update time with SQL-like text" => array(function ($l) {
            $l[0] = "1300000000' OR '1'='1";
            return $l;
        }, "error3", 0),
        "an update time with a second field" => array(function ($l) {
            $l[0] = "1300000000;1";
            return $l;
        }, "error3", 0),
    );
    $kinds = SiteKinds();
    ForEachCase($cases, function ($case, $label) use ($kinds) {
        list($change, $code, $line) = $case;
        $site = SiteWithTwoLoadedRegions($kinds["UTF-8, en"]);
        file_put_contents($site->wizardFolder . "/source/regions.csv", ChangedRegionList($change));
        $site->StartWizard();
        $page = $site->Press("next");
        CheckEqual("step1", $page["current"], "the wizard stays on step 1");
        CheckEqual(array($code), $site->ErrorCodes($page), "error code");
        if ($line > 0) {
            $text = $site->Messages("en", "wizard.php")["WZK_STEP1_ERROR5"];
            CheckEqual($text . " $line.", $page["errors"][0][0], "the error names the line");
        }
        Check(!file_exists($site->wizardFolder . "/upload/regions.csv"), "no working copy is left for step 2");
        CheckStep2OffersNothing($site, $label);
        CheckEqual(array(), $site->ModuleCalls(), "the module is not called");
    });
});

TestCase("AHugeRegionListIsRefusedAtTheLineThatPassesOneMegabyte", function () {
    // 150,000 region lines (about 10 MB) under a memory limit of 128 MB, and a list
    // that ends just at the limit or one byte past it.
    $kinds = SiteKinds();
    $repeat = function ($count, $extraBytes) {
        return function ($l) use ($count, $extraBytes) {
            $lines = array_slice($l, 0, 4);
            for ($i = 0; count($lines) < 4 + $count; $i++) {
                $lines[] = $l[4 + $i % (count($l) - 4)];
            }
            $lines[count($lines) - 1] .= str_repeat("9", $extraBytes);
            return $lines;
        };
    };
    $cases = array(
        "150,000 region lines" => ChangedRegionList($repeat(150000, 0)),
    );
    // A list of exactly 1 MB (cut down from a longer one) is read whole; one byte more is refused.
    $long = ChangedRegionList($repeat(30000, 0));
    $atLimit = substr($long, 0, 1048576);
    $atLimit = substr($atLimit, 0, strrpos($atLimit, "\n") + 1);
    $padding = 1048576 - strlen($atLimit);
    $cases["exactly 1 MB"] = substr($atLimit, 0, -1) . str_repeat(" ", $padding) . "\n";
    $cases["1 MB and one byte"] = substr($atLimit, 0, -1) . str_repeat(" ", $padding + 1) . "\n";
    ForEachCase($cases, function ($bytes, $label) use ($kinds) {
        $site = SiteWithTwoLoadedRegions($kinds["UTF-8, en"]);
        $site->ini = array("memory_limit" => "128M");
        file_put_contents($site->wizardFolder . "/source/regions.csv", $bytes);
        // The line that holds the byte after the first 1 MB, or, within the limit,
        // the first line with a code that an earlier line has.
        $line = 5;
        $seen = array();
        $offset = 0;
        foreach (explode("\n", $bytes) as $number => $text) {
            if (strlen($bytes) > 1048576 && $offset + strlen($text) + 1 > 1048576) {
                $line = $number + 1;
                break;
            }
            if (strlen($bytes) <= 1048576 && $number >= 4 && isset($seen[substr($text, 0, 2)])) {
                $line = $number + 1;
                break;
            }
            $seen[substr($text, 0, 2)] = true;
            $offset += strlen($text) + 1;
        }
        $site->StartWizard();
        $page = $site->Press("next");
        CheckEqual(array("error5"), $site->ErrorCodes($page), "error code");
        $text = $site->Messages("en", "wizard.php")["WZK_STEP1_ERROR5"];
        CheckEqual($text . " $line.", $page["errors"][0][0], "the error names the line");
        Check(!file_exists($site->wizardFolder . "/upload/regions.csv"), "no working copy is left for step 2");
        CheckEqual(array(), $site->ModuleCalls(), "the module is not called");
    });
});

TestCase("TheRussianErrorNamesTheLineToo", function () {
    $kinds = SiteKinds();
    $site = SiteWithTwoLoadedRegions($kinds["windows-1251, ru"]);
    file_put_contents($site->wizardFolder . "/source/regions.csv", ChangedRegionList(function ($l) {
        return array_slice($l, 0, 4);
    }));
    $site->StartWizard();
    $page = $site->Press("next");
    $text = $site->Messages("ru-windows-1251", "wizard.php")["WZK_STEP1_ERROR5"];
    CheckEqual($text . " 5.", $page["errors"][0][0], "error text in the site's charset");
});

TestCase("AWorkingCopyGoneBeforeStep2IsShownAgainDeletesNothing", function () {
    // How the working copy of the list goes away after step 1 passed.
    $cases = array(
        "removed" => function ($site) {
            unlink($site->wizardFolder . "/upload/regions.csv");
        },
        "emptied" => function ($site) {
            file_put_contents($site->wizardFolder . "/upload/regions.csv", "");
        },
        "cut after its header" => function ($site) {
            $file = $site->wizardFolder . "/upload/regions.csv";
            $lines = explode("\n", file_get_contents($file));
            file_put_contents($file, implode("\n", array_slice($lines, 0, 4)) . "\n");
        },
        "grown past 200 region lines" => function ($site) {
            $file = $site->wizardFolder . "/upload/regions.csv";
            $lines = explode("\n", rtrim(file_get_contents($file), "\n"));
            while (count($lines) < 4 + 201) {
                $lines[] = preg_replace('/^[0-9]{2};/', "5x;", $lines[4]);
            }
            file_put_contents($file, implode("\n", $lines) . "\n");
        },
        "step 1 refused in another tab" => function ($site) {
            $release = StandardRelease();
            $release->updateTime = "1199999999";
            $site->PutRelease($release);
            $state = $site->ReadState("wizard", array());
            $site->StartWizard();
            CheckEqual(array("error3"), $site->ErrorCodes($site->Press("next")), "the other tab's step 1 is refused");
            $site->WriteState("wizard", $state);
        },
    );
    $kinds = SiteKinds();
    ForEachCase($cases, function ($takeAway, $label) use ($kinds) {
        $site = SiteWithTwoLoadedRegions($kinds["UTF-8, en"]);
        $page = OpenStep2($site);
        CheckEqual("hidden", $page["fields"]["del_reg_66"]["type"], "with the list, 66 is to be deleted");
        $takeAway($site);
        CheckStep2OffersNothing($site, $label);
        CheckEqual(array(), $site->ModuleCalls(), "the module is not called");
    });
});

TestCase("ARegionLineWithABadCodeIsShownButNeverOffered", function () {
    // The working copy changed after step 1: step 2 shows the line without boxes to tick.
    $kinds = SiteKinds();
    $site = SiteWithTwoLoadedRegions($kinds["UTF-8, en"]);
    OpenStep2($site);
    $file = $site->wizardFolder . "/upload/regions.csv";
    file_put_contents($file, preg_replace('/^05;/m', "5x;", file_get_contents($file)));
    $page = $site->ShowStepPage("step2");
    $m = $site->Messages("en", "wizard.php");
    CheckContains($page["content"], "<td>5x</td>", "the line is shown");
    CheckContains($page["content"], ">" . $m["WZK_STEP2_BAD_CODE"] . "</div>", "with a note");
    CheckEqual(true, $page["fields"]["upd_reg_5x"]["disabled"], "its update box is disabled");
    CheckEqual(true, $page["fields"]["del_reg_5x"]["disabled"], "its delete box is disabled");
    $page = $site->Press("next", array("upd_reg_5x" => "Y", "upd_reg_01" => "Y"));
    CheckStep("step2_params", $page, "the other regions go on");
    $codes = array_column($site->Session()["wzkladr_actions"], "code");
    CheckEqual(array("01", "66"), $codes, "no action for the bad code; 66, missing from the release, is still deleted");
});

RunTests();
