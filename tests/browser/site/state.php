<?php
// Reads and sets the state of the browser tests' site, as JSON (texts in UTF-8):
//   php state.php COMMAND SITE_FOLDER [ARGUMENT]
//     region-list               the release's region list (source/regions.csv)
//     source-lines NAME         lines of a data file of source/
//     set-module JSON           the module's data: {"regions": [{"code", "name",
//                               "socr", "last_update"}], "socrbase": [[fields]]}
//     configure JSON            changes of the site's settings (site.json)
//     module-calls              every call the module received, in order
//     session                   the session
//     wizard                    the wizard page shown last (step, errors, fields)
//     messages FOLDER/FILE      a language file of the wizard ("ru-utf-8/scripts/loader.php")
//     records LOG               a record log of the state folder ("missing_messages")

require_once(__DIR__ . "/site_tools.php");

if ($argc < 3) {
    BrowserFail("usage: php state.php COMMAND SITE_FOLDER [ARGUMENT]");
}
$command = $argv[1];
$root = rtrim($argv[2], "/");
$argument = isset($argv[3]) ? $argv[3] : null;
if (!is_dir(BrowserStateFolder($root))) {
    BrowserFail("$root is no site");
}

function JsonArgument($argument)
{
    $value = json_decode(strval($argument), true);
    if (!is_array($value)) {
        BrowserFail("not a JSON object: " . $argument);
    }
    return $value;
}

switch ($command) {
    case "region-list":
        $lines = BrowserCsvLines(BrowserWizardFolder($root) . "/source/regions.csv");
        $regions = array();
        foreach (array_slice($lines, 4) as $fields) {
            $regions[] = array(
                "code" => $fields[0],
                "name" => $fields[1],
                "socr" => $fields[2],
                "sizes" => array_map("intval", array_slice($fields, 9, 4)),
                "line" => $fields,
            );
        }
        BrowserPrintJson(array("updateTime" => intval($lines[0][0]), "regions" => $regions));
        break;

    case "source-lines":
        BrowserPrintJson(BrowserCsvLines(BrowserWizardFolder($root) . "/source/" . basename(strval($argument))));
        break;

    case "set-module":
        $module = JsonArgument($argument);
        $regions = array();
        foreach (isset($module["regions"]) ? $module["regions"] : array() as $region) {
            $regions[] = array(
                "CODE" => $region["code"] . "00000000000",
                "NAME" => BrowserToSite($root, $region["name"]),
                "SOCR" => BrowserToSite($root, $region["socr"]),
                "LAST_UPDATE" => strval($region["last_update"]),
            );
        }
        $socrbase = array();
        foreach (isset($module["socrbase"]) ? $module["socrbase"] : array() as $fields) {
            $socrbase[] = array_map(function ($text) use ($root) {
                return BrowserToSite($root, $text);
            }, $fields);
        }
        BrowserWriteState($root, "module", array("regions" => $regions, "socrbase" => $socrbase,
            "deleted_regions" => array(), "tables_size" => isset($module["tables_size"]) ? intval($module["tables_size"]) : 0));
        BrowserPrintJson(true);
        break;

    case "configure":
        BrowserConfigure($root, JsonArgument($argument));
        BrowserPrintJson(BrowserSiteConfig($root));
        break;

    case "module-calls":
        BrowserPrintJson(BrowserValueFromSite($root, BrowserRecords($root, "module_calls")));
        break;

    case "session":
        BrowserPrintJson(BrowserValueFromSite($root, BrowserSession($root)));
        break;

    case "wizard":
        $page = BrowserReadState($root, "wizard", array());
        unset($page["content"], $page["description"]);
        BrowserPrintJson(BrowserValueFromSite($root, $page));
        break;

    case "messages":
        $file = BrowserWizardFolder($root) . "/lang/" . strval($argument);
        if (strpos(strval($argument), "..") !== false || !is_file($file)) {
            BrowserFail("no language file " . $argument);
        }
        $MESS = array();
        eval("?>" . preg_replace('/^(\xEF\xBB\xBF)?<\?(?!php)/', "<?php", ReadBytes($file)));
        $folderCharset = (strpos(strval($argument), "ru-windows-1251/") === 0) ? "Windows-1251" : "UTF-8";
        foreach ($MESS as $key => $text) {
            $MESS[$key] = mb_convert_encoding($text, "UTF-8", $folderCharset);
        }
        BrowserPrintJson($MESS);
        break;

    case "records":
        BrowserPrintJson(BrowserValueFromSite($root, BrowserRecords($root, preg_replace("/[^a-z_]/", "", strval($argument)))));
        break;

    default:
        BrowserFail("unknown command $command");
}
