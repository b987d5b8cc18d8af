<?php
// Makes the browser tests' site in an empty or missing folder:
//   php make_site.php SITE_FOLDER SITE_SETTINGS_JSON [PACKAGE]
// The wizard comes from PACKAGE (a .tar.gz that kladr-pack wrote), unpacked
// below /bitrix/wizards/ with its data files; without one, from the templates,
// prepared as the program prepares them, with a small release of the PHP tests
// as its data. Prints the site's folders and the wizard's identifier as JSON.

require_once(__DIR__ . "/site_tools.php");

if ($argc < 3) {
    BrowserFail("usage: php make_site.php SITE_FOLDER SITE_SETTINGS_JSON [PACKAGE]");
}
$root = rtrim($argv[1], "/");
$settings = json_decode($argv[2], true);
$package = isset($argv[3]) ? $argv[3] : "";
if (!is_array($settings)) {
    BrowserFail("the site settings are no JSON object: " . $argv[2]);
}
if (is_dir($root) && count(scandir($root)) > 2) {
    BrowserFail("$root is not empty");
}

CopyTree(BROWSER_STANDIN_FOLDER, $root);
MakeFolder(BrowserStateFolder($root));
BrowserConfigure($root, $settings);

if ($package !== "") {
    $wizardFolder = InstallWizardFromPackage($root . "/bitrix/wizards", $package);
} else {
    $wizardFolder = InstallWizardFromTemplates($root . "/bitrix/wizards", BROWSER_TEMPLATE_MOMENT);
    StandardRelease()->WriteTo($wizardFolder . "/source");
}
$wizardPath = substr($wizardFolder, strlen($root));

BrowserPrintJson(array(
    "root" => $root,
    "wizardFolder" => $wizardFolder,
    "wizardPath" => $wizardPath,
    "identifier" => str_replace("/", ":", substr($wizardPath, strlen("/bitrix/wizards/"))),
    "fromPackage" => $package !== "",
));
