<?php
// The browser tests' site: the stand-in CMS and module of tests/php/standin as
// the document root, with the wizard of a package unpacked below
// /bitrix/wizards/ as an administrator unpacks it. Used by make_site.php and
// state.php; the web server only needs the folder itself.

require_once(__DIR__ . "/../../php/lib/wizard_tree.php");
require_once(__DIR__ . "/../../php/lib/release.php");

const BROWSER_STANDIN_FOLDER = __DIR__ . "/../../php/standin";
// The moment the template tree is prepared for, when there is no package.
const BROWSER_TEMPLATE_MOMENT = "2011-03-13 07:06:40";

function BrowserFail($message)
{
    fwrite(STDERR, $message . "\n");
    exit(1);
}

function BrowserStateFolder($root)
{
    return $root . "/bitrix/standin/state";
}

// The one wizard folder of the site.
function BrowserWizardFolder($root)
{
    $folders = glob($root . "/bitrix/wizards/zelvo/zkladr.update.*", GLOB_ONLYDIR);
    if (count($folders) != 1) {
        BrowserFail("the site $root holds no single wizard");
    }
    return $folders[0];
}

function BrowserSiteConfig($root)
{
    $file = BrowserStateFolder($root) . "/site.json";
    $config = is_file($file) ? json_decode(file_get_contents($file), true) : array();
    return is_array($config) ? $config : array();
}

function BrowserConfigure($root, $changes)
{
    $config = array_replace_recursive(BrowserSiteConfig($root), $changes);
    file_put_contents(BrowserStateFolder($root) . "/site.json", json_encode($config, JSON_PRETTY_PRINT));
}

function BrowserCharset($root)
{
    $config = BrowserSiteConfig($root);
    return isset($config["charset"]) ? $config["charset"] : "UTF-8";
}

// Texts of the tests are UTF-8; the site holds them in its charset.
function BrowserToSite($root, $text)
{
    $charset = BrowserCharset($root);
    return strcasecmp($charset, "UTF-8") == 0 ? $text : mb_convert_encoding($text, $charset, "UTF-8");
}

function BrowserFromSite($root, $text)
{
    $charset = BrowserCharset($root);
    return strcasecmp($charset, "UTF-8") == 0 ? $text : mb_convert_encoding($text, "UTF-8", $charset);
}

function BrowserReadState($root, $name, $default)
{
    $file = BrowserStateFolder($root) . "/" . $name . ".ser";
    return is_file($file) ? unserialize(file_get_contents($file)) : $default;
}

function BrowserWriteState($root, $name, $value)
{
    file_put_contents(BrowserStateFolder($root) . "/" . $name . ".ser", serialize($value));
}

function BrowserRecords($root, $log)
{
    $file = BrowserStateFolder($root) . "/" . $log . ".log";
    $records = array();
    if (is_file($file)) {
        foreach (file($file, FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) as $line) {
            $records[] = unserialize(base64_decode($line));
        }
    }
    return $records;
}

function BrowserSession($root)
{
    $file = BrowserStateFolder($root) . "/sess_standin";
    if (!is_file($file) || filesize($file) == 0) {
        return array();
    }
    return unserialize(file_get_contents($file));
}

// Lines of a data file of the package (Windows-1251, ";", quotes doubled) as UTF-8 fields.
function BrowserCsvLines($file)
{
    $stream = fopen("php://memory", "w+");
    fwrite($stream, mb_convert_encoding(ReadBytes($file), "UTF-8", "Windows-1251"));
    rewind($stream);
    $lines = array();
    while (($fields = fgetcsv($stream, 0, ";", "\"", "")) !== false) {
        $lines[] = $fields;
    }
    fclose($stream);
    return $lines;
}

// Every text of the structure converted from the site's charset to UTF-8.
function BrowserValueFromSite($root, $value)
{
    if (is_string($value)) {
        return BrowserFromSite($root, $value);
    }
    if (is_array($value)) {
        $result = array();
        foreach ($value as $key => $item) {
            $result[is_string($key) ? BrowserFromSite($root, $key) : $key] = BrowserValueFromSite($root, $item);
        }
        return $result;
    }
    return $value;
}

function BrowserPrintJson($value)
{
    $json = json_encode($value, JSON_UNESCAPED_UNICODE | JSON_UNESCAPED_SLASHES | JSON_PRETTY_PRINT);
    if ($json === false) {
        BrowserFail("cannot write JSON: " . json_last_error_msg());
    }
    echo $json, "\n";
}
