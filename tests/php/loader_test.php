<?php
// The preparation of the data files (scripts/loader.php driven by js/import.js).
require_once(__DIR__ . "/lib/scenario.php");

// The standard release with a kladr file of region 77 above 1000 bytes, so
// that its size shows a thousands separator.
function LoaderRelease()
{
    $release = StandardRelease();
    $names = array();
    for ($i = 1; $i <= 30; $i++) {
        $names[] = "Посёлок №" . $i;
    }
    $release->regions[0]["files"][0] = KladrLines("77", $names);
    return $release;
}

// Bytes as the progress shows them: thousands separated by a blank.
function Thousands($number)
{
    return $number < 1000 ? strval($number) : Thousands(intdiv($number, 1000)) . " " . sprintf("%03d", $number % 1000);
}

// The wizard on the preparation page after choosing every region and both lists.
function OpenPreparation($site, $changes = null)
{
    OpenStep2($site);
    ChooseActions($site, $changes === null
        ? array("upd_reg_77" => "Y", "upd_reg_01" => "Y", "upd_reg_50" => "Y", "upd_reg_05" => "Y") : $changes);
    $page = $site->Press("next");
    CheckStep("step3", $page, "preparation follows the parameters");
    return $page;
}

// The files that the preparation makes, in order: region files by index, then the lists.
function PreparedFiles($release, $codes, $lists)
{
    $files = array();
    foreach ($codes as $code) {
        $sizes = $release->FileSizes($code);
        foreach (array(0, 1, 2, 3) as $index) {
            if ($index < 2 || $sizes[$index] > 0) {
                $files[] = array($code, $index, RegionFileName($code, $index), $sizes[$index]);
            }
        }
    }
    return $files;
}

TestCase("PreparationConvertsEveryChosenFileInOrder", function () {
    foreach (SiteKinds() as $label => $kind) {
        $release = LoaderRelease();
        $site = NewSite($kind, $release);
        $page = OpenPreparation($site);
        $m = $site->SiteMessages($kind["language_id"], "scripts/loader.php");
        $chain = RunChain($site, $page);

        $files = PreparedFiles($release, array("77", "01", "50", "05"), true);
        $expectedStages = array_merge(array(0), array_fill(0, count($files), 1), array(2, 3, 4));
        CheckEqual($expectedStages, $chain->Stages(), "$label: stages");
        CheckEqual("enabled", $chain->end, "$label: the last stage enables Next");

        // Every file of "upload" is its source converted to the site's charset; the
        // street file of 01 has no lines and is prepared as an empty file.
        $source = $release->Files();
        $names = array_merge(array_column($files, 2), array("socrbase.csv", "deleted_regions.csv"));
        CheckEqual(array_merge($names, array("regions.csv", "run.dat")), array_values(array_intersect(
            array_merge($names, array("regions.csv", "run.dat")), TreeFiles($site->wizardFolder . "/upload"))), "$label: prepared files");
        CheckEqual(count($names) + 2, count(TreeFiles($site->wizardFolder . "/upload")), "$label: nothing else in upload but the run");
        foreach ($names as $name) {
            $expected = $site->Text(mb_convert_encoding($source[$name], "UTF-8", "Windows-1251"));
            CheckEqual($expected, file_get_contents($site->wizardFolder . "/upload/" . $name), "$label: $name");
        }
        CheckEqual("", file_get_contents($site->wizardFolder . "/upload/region_01_street.csv"), "$label: empty street file");

        // Each request after the first names the next file and the bytes done before it.
        $fullSize = 0;
        foreach ($files as $file) {
            $fullSize += $file[3];
        }
        $counts = array("77" => 4, "01" => 2, "50" => 3, "05" => 3);
        $regionNames = array("77" => "Москва г", "01" => "Адыгея Респ", "50" => "Московская обл", "05" => "Дагестан Респ");
        $done = 0;
        $number = array();
        foreach ($files as $i => $file) {
            list($code, $index, $name, $size) = $file;
            $number[$code] = isset($number[$code]) ? $number[$code] + 1 : 1;
            $call = $chain->steps[$i]->calls[0];
            CheckEqual("Run", $call["name"], "$label: request $i calls Run");
            $message = $m["WZK_LOADER_LOADING_REGION"] . ": " . $site->Text($regionNames[$code]) . " (" . $m["WZK_LOADER_LOADING_FILE"] . " "
                . $number[$code] . " " . $m["WZK_LOADER_LOADING_FROM"] . " " . $counts[$code] . " - " . Thousands($size)
                . " " . $m["WZK_LOADER_BYTES"] . ")";
            CheckEqual(array(1, array("AMOUNT" => strval($fullSize), "POS" => strval($done), "MESSAGE" => $message)), $call["args"],
                "$label: progress before $name");
            $done += $size;
        }
        Check($files[0][3] >= 1000, "$label: the first file is large enough to show a thousands separator");

        // The texts of the stages, and the progress bar removed after the regions.
        $lastRegion = $chain->steps[count($files)];
        CheckEqual(array("Run", "jsPB.Remove"), $lastRegion->CallNames(), "$label: after the last region file");
        CheckEqual(array(2, true), array($lastRegion->calls[0]["args"][0], $lastRegion->calls[1]["args"][0]), "$label: Run(2); jsPB.Remove(true)");
        CheckEqual("<br />" . $m["WZK_LOADER_LOADING_REGIONS"], $chain->steps[0]->Html(), "$label: stage 0 text");
        CheckEqual($m["WZK_LOADER_DONE"] . "<br />" . $m["WZK_LOADER_LOADING_SOCRBASE"], $lastRegion->Html(), "$label: regions done");
        $tail = array_slice($chain->steps, -3);
        CheckEqual($m["WZK_LOADER_DONE"] . "<br />" . $m["WZK_LOADER_LOADING_DELETED"], $tail[0]->Html(), "$label: stage 2 text");
        CheckEqual(array("Run"), $tail[0]->CallNames(), "$label: stage 2 calls");
        CheckEqual($m["WZK_LOADER_DONE"], $tail[1]->Html(), "$label: stage 3 text");
        CheckEqual("<br /><br />" . $m["WZK_LOADER_ALL_LOADED"], $tail[2]->Html(), "$label: stage 4 text");
        CheckEqual(array("EnableButton"), $tail[2]->CallNames(), "$label: stage 4 calls");
    }
});

TestCase("PreparationOfTheListsAlone", function () {
    // boxes of step 2 => stages, calls of stage 0
    $cases = array(
        "both lists" => array(array(), array(0, 2, 3, 4), array("Run", "jsPB.Remove"), 2),
        "type names list" => array(array("upd_deleted" => null), array(0, 2, 4), array("Run", "jsPB.Remove"), 2),
        "old names list" => array(array("upd_socrbase" => null), array(0, 3, 4), array("Run", "jsPB.Remove"), 3),
        "regions, no list" => array(array("upd_reg_05" => "Y", "upd_socrbase" => null, "upd_deleted" => null), array(0, 1, 1, 1, 4), array("Run"), 1),
    );
    $kinds = SiteKinds();
    ForEachCase($cases, function ($case) use ($kinds) {
        list($changes, $stages, $firstCalls, $firstStage) = $case;
        $site = NewSite($kinds["UTF-8, en"]);
        $chain = RunChain($site, OpenPreparation($site, $changes));
        CheckEqual($stages, $chain->Stages(), "stages");
        CheckEqual($firstCalls, $chain->steps[0]->CallNames(), "calls of stage 0");
        CheckEqual($firstStage, $chain->steps[0]->calls[0]["args"][0], "stage after 0");
        CheckEqual("enabled", $chain->end, "end");
    });
});

TestCase("PreparationStopsAtAMissingFileAndGoesOnWhenItIsBack", function () {
    $kinds = SiteKinds();
    foreach (array("windows-1251, ru", "UTF-8, en") as $label) {
        $release = LoaderRelease();
        $site = NewSite($kinds[$label], $release);
        $m = $site->SiteMessages($kinds[$label]["language_id"], "scripts/loader.php");
        $page = OpenPreparation($site);
        $missing = $site->wizardFolder . "/source/region_50_street.csv";
        $bytes = file_get_contents($missing);
        unlink($missing);

        $chain = RunChain($site, $page);
        CheckEqual("error", $chain->end, "$label: the chain stops with an error");
        CheckEqual(1, $chain->errorStage, "$label: at stage 1");
        CheckEqual("<br /><div style=\"color: red;\">" . $m["WZK_LOADER_FILE_ERROR"] . " region_50_street.csv</div>", $chain->errorHtml,
            "$label: the file error");
        CheckEqual("", $chain->Last()->Html(), "$label: the error response has nothing but its script");
        $session = $site->Session();
        CheckEqual(array(2, 1), array($session["wzkladr_loader_action_index"], $session["wzkladr_loader_file_index"]),
            "$label: the progress stays at the missing file");
        $sizes77 = array_sum($release->FileSizes("77")) + array_sum($release->FileSizes("01")) + $release->FileSizes("50")[0];
        CheckEqual($sizes77, $session["wzkladr_loader_loaded_size"], "$label: loaded size counts only the prepared files");

        // The try-again button repeats stage 1 with the last progress data.
        file_put_contents($missing, $bytes);
        $retry = RunChain($site, $page, 1, $chain->Last()->progress);
        CheckEqual("enabled", $retry->end, "$label: after the retry the preparation completes");
        CheckEqual(array(1, 1, 1, 1, 1, 2, 3, 4), $retry->Stages(), "$label: stages after the retry");
        CheckEqual($site->Text(mb_convert_encoding($bytes, "UTF-8", "Windows-1251")),
            file_get_contents($site->wizardFolder . "/upload/region_50_street.csv"), "$label: the restored file is prepared");
    }
});

TestCase("PreparationReportsAMissingList", function () {
    // A release without non-actual regions has no deleted_regions.csv.
    $cases = array(
        "deleted_regions.csv" => array(3, array("upd_socrbase" => null)),
        "socrbase.csv" => array(2, array()),
    );
    $kinds = SiteKinds();
    ForEachCase($cases, function ($case, $name) use ($kinds) {
        list($stage, $changes) = $case;
        $site = NewSite($kinds["UTF-8, en"]);
        unlink($site->wizardFolder . "/source/" . $name);
        $chain = RunChain($site, OpenPreparation($site, $changes));
        CheckEqual("error", $chain->end, "end");
        CheckEqual($stage, $chain->errorStage, "stage of the error");
        CheckContains($chain->errorHtml, " " . $name . "</div>", "the error names the file");
        Check(!is_file($site->wizardFolder . "/upload/" . $name), "nothing prepared");
    });
});

TestCase("PreparationRefusesARegionCodeThatIsNotTwoDigits", function () {
    // Each code names a file that exists, so that only the check of the code refuses it.
    $cases = array(
        "one digit" => array("1", array("source/region_1_kladr.csv")),
        "three digits" => array("777", array("source/region_777_kladr.csv")),
        "a line end after the digits" => array("77\n", array("source/region_77\n_kladr.csv")),
        "a way out of the folder" => array("7/../77", array("source/region_7/", "upload/region_7/", "source/77_kladr.csv")),
    );
    $kinds = SiteKinds();
    ForEachCase($cases, function ($case) use ($kinds) {
        list($code, $paths) = $case;
        $site = NewSite($kinds["UTF-8, en"]);
        $page = OpenPreparation($site, array("upd_reg_77" => "Y"));
        foreach ($paths as $path) {
            if (substr($path, -1) == "/") {
                MakeFolder($site->wizardFolder . "/" . $path);
            } else {
                WriteBytes($site->wizardFolder . "/" . $path, "x;y\n");
            }
        }
        $site->ChangeSession(array("wzkladr_file_list" => array(array("code" => $code, "name" => "x")),
            "wzkladr_sizes" => array($code => array(4, 4, 0, 0)), "wzkladr_loader_action_index" => 0, "wzkladr_loader_file_index" => 0));
        $chain = RunChain($site, $page, 1);
        CheckEqual("error", $chain->end, "refused");
        CheckEqual(1, $chain->errorStage, "at stage 1");
        CheckEqual(array(0, 0), array($site->Session()["wzkladr_loader_action_index"], $site->Session()["wzkladr_loader_file_index"]), "no progress");
        CheckEqual(array("regions.csv", "run.dat"), TreeFiles($site->wizardFolder . "/upload"), "nothing prepared");
    });
});

TestCase("PreparationEscapesRegionNamesInItsScript", function () {
    $release = LoaderRelease();
    $release->regions[0]["name"] = "Москва'</script><b>\"\\";
    $kinds = SiteKinds();
    $site = NewSite($kinds["windows-1251, ru"], $release);
    $chain = RunChain($site, OpenPreparation($site, array("upd_reg_77" => "Y")));
    CheckEqual("enabled", $chain->end, "the chain runs through");
    CheckContains($chain->steps[0]->calls[0]["args"][1]["MESSAGE"], $site->Text("Москва'</script><b>\"\\ г ("), "the name arrives unchanged");
});

TestCase("PreparationFailsLoudlyAndGoesOnWhenTheCauseIsGone", function () {
    // What goes wrong with a file of region 50 => the file named, how it is put right
    $cases = array(
        "a conversion that fails" => array("region_50_kladr.csv", function ($site) {
            $site->Configure(array("convert_charset" => "fails"));
        }, function ($site) {
            $site->Configure(array("convert_charset" => "works"));
        }),
        "a conversion that gives nothing" => array("region_50_kladr.csv", function ($site) {
            $site->Configure(array("convert_charset" => "gives nothing"));
        }, function ($site) {
            $site->Configure(array("convert_charset" => "works"));
        }),
        "a file cut short" => array("region_50_street.csv", function ($site) {
            $file = $site->wizardFolder . "/source/region_50_street.csv";
            $site->kept = file_get_contents($file);
            file_put_contents($file, substr($site->kept, 0, -3));
        }, function ($site) {
            file_put_contents($site->wizardFolder . "/source/region_50_street.csv", $site->kept);
        }),
        "a file longer than stated" => array("region_50_altnames.csv", function ($site) {
            $file = $site->wizardFolder . "/source/region_50_altnames.csv";
            $site->kept = file_get_contents($file);
            file_put_contents($file, $site->kept . "5000000000999;5000000000998;3\n");
        }, function ($site) {
            file_put_contents($site->wizardFolder . "/source/region_50_altnames.csv", $site->kept);
        }),
    );
    $kinds = SiteKinds();
    ForEachCase($cases, function ($case) use ($kinds) {
        list($name, $break, $mend) = $case;
        $release = StandardRelease();
        $site = NewSite($kinds["UTF-8, en"], $release);
        $m = $site->Messages("en", "scripts/loader.php");
        $page = OpenPreparation($site, array("upd_reg_50" => "Y", "upd_socrbase" => null, "upd_deleted" => null));
        $break($site);

        $chain = RunChain($site, $page);
        CheckEqual("error", $chain->end, "the chain stops with an error");
        CheckEqual(1, $chain->errorStage, "at stage 1");
        CheckEqual("<br /><div style=\"color: red;\">" . $m["WZK_LOADER_PREPARE_ERROR"] . " $name</div>", $chain->errorHtml, "the error names the file");
        Check(!file_exists($site->wizardFolder . "/upload/$name"), "no copy of the file is left for processing");
        CheckEqual(array(), glob($site->wizardFolder . "/upload/*.part"), "no part of a copy is left");

        $mend($site);
        $retry = RunChain($site, $page, 1, $chain->Last()->progress);
        CheckEqual("enabled", $retry->end, "after try again the preparation completes");
        $prepared = array();
        foreach (PreparedFiles($release, array("50"), false) as $file) {
            $prepared[] = $file[2];
        }
        $prepared[] = "regions.csv";
        $prepared[] = "run.dat";
        sort($prepared);
        CheckEqual($prepared, TreeFiles($site->wizardFolder . "/upload"), "every file is prepared once the cause is gone");
    });
});

RunTests();
