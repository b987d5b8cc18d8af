<?php
// The wizard's processing of one region of 100,000 records on the stand-in CMS
// (tests/php/standin), timed for the import script of the templates and for
// another import script, in turn, so that a change's cost per record shows:
//   php bench/wizard_import_bench.php [OTHER_IMPORT_PHP [PAIRS]]
// e.g. git show main:package/templates/scripts/import.php > /tmp/import.php
// The stand-in's module records every call in a log, so its AddEntry costs
// a few file appends, less than a real module's database insert.
require_once(__DIR__ . "/../tests/php/lib/scenario.php");

$other = isset($argv[1]) ? $argv[1] : null;
$pairs = isset($argv[2]) ? max(1, intval($argv[2])) : 3;
const RECORDS = 100000;

function BenchRelease()
{
    $names = array();
    for ($i = 0; $i < RECORDS; $i++) {
        $names[] = "Пункт " . $i;
    }
    $release = new Release();
    $release->AddRegion("77", "Москва", "г", array(KladrLines("77", $names), array(), array(), array()));
    return $release;
}

// CPU seconds the processing's region requests (stage 2) take, with $importScript
// in place of the templates' one when given.
function TimeImport($release, $importScript)
{
    $kinds = SiteKinds();
    $site = NewSite($kinds["UTF-8, en"], $release);
    if ($importScript !== null) {
        $substitutions = array("#KLADR_WIZARD_IDENTIFIER#" => WizardIdentifier(TEST_MOMENT));
        WriteBytes($site->wizardFolder . "/scripts/import.php", PrepareTemplate(ReadBytes($importScript), $substitutions));
    }
    OpenStep2($site);
    ChooseActions($site, array("upd_reg_77" => "Y", "upd_socrbase" => null, "upd_deleted" => null));
    RunChain($site, $site->Press("next"));
    $page = $site->Press("next");
    $site->Script("import", array("STEP" => 1, "lang" => "en", "STEP_LENGTH" => 20));
    // CPU time of the request processes, which a busy machine stretches less than the wall time.
    $before = getrusage(1);
    $chain = RunChain($site, $page, 2);
    $after = getrusage(1);
    $seconds = 0;
    foreach (array("ru_utime", "ru_stime") as $kind) {
        $seconds += ($after[$kind . ".tv_sec"] - $before[$kind . ".tv_sec"]) + ($after[$kind . ".tv_usec"] - $before[$kind . ".tv_usec"]) / 1e6;
    }
    CheckEqual("enabled", $chain->end, "the processing completes");
    $added = count(array_filter($site->ModuleCalls(), function ($call) {
        return $call[0] == "AddEntry";
    }));
    CheckEqual(RECORDS, $added, "every record reaches the module");
    return $seconds;
}

$release = BenchRelease();
$ratios = array();
for ($pair = 0; $pair < $pairs; $pair++) {
    $templates = TimeImport($release, null);
    $line = sprintf("pair %d: templates %.2f s CPU (%.1f us a record)", $pair + 1, $templates, $templates / RECORDS * 1e6);
    if ($other !== null) {
        $otherSeconds = TimeImport($release, $other);
        $ratios[] = $templates / $otherSeconds;
        $line .= sprintf(", other %.2f s CPU (%.1f us a record), ratio %.3f", $otherSeconds, $otherSeconds / RECORDS * 1e6, end($ratios));
    }
    echo $line, "\n";
}
if ($ratios) {
    sort($ratios);
    printf("median ratio templates/other: %.3f\n", $ratios[intval(count($ratios) / 2)]);
}
