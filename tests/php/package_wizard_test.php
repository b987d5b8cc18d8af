<?php
// The wizard of a package that the program writes from the sample release,
// with the package's own data files: every line of them reaches the module.
//   KLADR_PACK: the program (kladr-pack); CTest passes the one it built.
require_once(__DIR__ . "/lib/scenario.php");

// The sample release with deleted records: the run completes with a warning.
const SAMPLE_RELEASE = KLADR_REPO . "/tests/fixtures/release_with_deleted";

// Writes the package of the sample release for TEST_MOMENT into a temporary folder.
function SamplePackage()
{
    static $package = null;
    if ($package !== null) {
        return $package;
    }
    $program = getenv("KLADR_PACK");
    if ($program === false || !is_file($program)) {
        Fail("KLADR_PACK names no program: " . Show($program));
    }
    $folder = sys_get_temp_dir() . "/kladr-php-package-" . getmypid();
    MakeFolder($folder);
    register_shutdown_function(function () use ($folder) {
        RemoveTree($folder);
    });
    $command = array($program, "--source", SAMPLE_RELEASE, "--dest", $folder, "--moment", TEST_MOMENT, "--overwrite");
    $process = proc_open($command, array(1 => array("file", "/dev/null", "w"), 2 => array("pipe", "w")), $pipes);
    $errors = stream_get_contents($pipes[2]);
    fclose($pipes[2]);
    $status = proc_close($process);
    // 3: the package is complete and the control values report a difference.
    Check($status == 0 || $status == 3, "kladr-pack ended with $status: $errors");
    $package = $folder . "/zelvo-zkladr.update." . UpdateStamp(TEST_MOMENT) . ".tar.gz";
    Check(is_file($package), "the package $package is written");
    return $package;
}

// A data file of the package's "source" folder as lines of fields, in the site's charset.
function PackageLines($site, $name)
{
    $stream = fopen("php://memory", "w+");
    fwrite($stream, $site->Text(mb_convert_encoding(ReadBytes($site->wizardFolder . "/source/" . $name), "UTF-8", "Windows-1251")));
    rewind($stream);
    $lines = array();
    while (($fields = fgetcsv($stream, 0, ";", "\"", "")) !== false) {
        $lines[] = $fields;
    }
    fclose($stream);
    return $lines;
}

function PackageSite($kind)
{
    putenv("KLADR_WIZARD_PACKAGE=" . SamplePackage());
    try {
        return new StandinSite($kind);
    } finally {
        putenv("KLADR_WIZARD_PACKAGE");
    }
}

TestCase("ThePackagesWizardLoadsEveryLineOfItsDataFiles", function () {
    $kinds = SiteKinds();
    foreach (array("windows-1251, ru", "UTF-8, en") as $label) {
        $site = PackageSite($kinds[$label]);
        Check(!is_file($site->wizardFolder . "/upload/regions.csv"), "$label: the package's upload folder is empty");
        $regionList = PackageLines($site, "regions.csv");
        $updateTime = intval($regionList[0][0]);
        $regions = array_slice($regionList, 4);
        Check(count($regions) > 0, "$label: the package has regions");

        $page = OpenStep2($site);
        $choice = array();
        foreach ($regions as $line) {
            CheckEqual("enabled", $page["fields"]["upd_reg_" . $line[0]]["disabled"] ? "disabled" : "enabled", "$label: region {$line[0]} can be loaded");
            $choice["upd_reg_" . $line[0]] = "Y";
        }
        $hasDeleted = is_file($site->wizardFolder . "/source/deleted_regions.csv");
        if (!$hasDeleted) {
            $choice["upd_deleted"] = null;
        }
        ChooseActions($site, $choice);
        list($preparation, $processing, $final) = RunToFinalPage($site);

        $expected = array();
        foreach ($regions as $line) {
            $code = $line[0];
            $expected[] = array("StartUpdate", $code);
            foreach (array("_kladr.csv", "_street.csv", "_doma.csv", "_altnames.csv") as $index => $suffix) {
                $name = "region_" . $code . $suffix;
                CheckEqual(intval($line[9 + $index]), is_file($site->wizardFolder . "/source/" . $name) ? filesize($site->wizardFolder . "/source/" . $name) : 0,
                    "$label: size of $name in the region list");
                if ($index < 2 || intval($line[9 + $index]) > 0) {
                    foreach (PackageLines($site, $name) as $fields) {
                        $expected[] = array("AddEntry", $code, $index, $fields);
                    }
                }
            }
            $expected[] = array("FinishUpdate", $code, $line, $updateTime);
        }
        $expected[] = array("CleanSocrbase");
        foreach (PackageLines($site, "socrbase.csv") as $fields) {
            $expected[] = array("AddSocrbaseEntry", $fields);
        }
        if ($hasDeleted) {
            $expected[] = array("StartUpdateDeletedRegions");
            foreach (PackageLines($site, "deleted_regions.csv") as $fields) {
                $expected[] = array("AddDeletedRegionEntry", $fields, $updateTime);
            }
            $expected[] = array("FinishUpdateDeletedRegions");
        }
        CheckEqual($expected, $site->ModuleCalls(), "$label: calls of the module");
        $m = $site->SiteMessages($kinds[$label]["language_id"], "wizard.php");
        CheckContains($final["content"], $m["WZK_FINALSTEP_REGIONS_LOADED"] . ": " . count($regions) . " " . $m["WZK_FINALSTEP_FROM"] . " " . count($regions) . "<br />",
            "$label: every region loaded");
    }
});

TestCase("EveryPhpFileOfThePackageCompiles", function () {
    $kinds = SiteKinds();
    $site = PackageSite($kinds["UTF-8, en"]);
    $files = array_filter(TreeFiles($site->wizardFolder), function ($file) {
        return substr($file, -4) == ".php";
    });
    CheckEqual(16, count($files), "PHP files of the package");
    foreach ($files as $file) {
        exec(escapeshellarg(PHP_BINARY) . " -d short_open_tag=1 -l " . escapeshellarg($site->wizardFolder . "/" . $file) . " 2>&1", $output, $status);
        CheckEqual(0, $status, "$file: " . implode("\n", $output));
        $output = array();
    }
});

RunTests();
