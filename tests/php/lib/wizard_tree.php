<?php
// The wizard tree as a package unpacks it below /bitrix/wizards/ of a site:
// zelvo/zkladr.update.<stamp>/ with the code, the language files, the picture
// and the folders "source" and "upload".
//
// InstallWizard() is the one place that decides where the tree comes from:
// a package named by KLADR_WIZARD_PACKAGE (a .tar.gz the program wrote), or,
// without it, the templates of package/templates prepared here the way the
// program prepares them.

const KLADR_REPO = __DIR__ . "/../../..";
const TEMPLATES_FOLDER = KLADR_REPO . "/package/templates";
const UTF8_BOM = "\xEF\xBB\xBF";

// Code templates: stored name => name in the tree.
const CODE_TEMPLATES = array(
    ".description.php" => ".description.php",
    "wizard.php" => "wizard.php",
    "js/import.js" => "js/import.js",
    "scripts/loader.php" => "scripts/loader.php",
    "scripts/import.php" => "scripts/import.php",
);
// The code the scripts share, and the line each of them has in its place.
const SHARED_TEMPLATE = "scripts/shared.php";
const SHARED_MARKER = "// #KLADR_SHARED_PHP#\r\n";
// Language templates below lang/en and lang/ru.
const LANGUAGE_TEMPLATES = array(".description.php", "wizard.php", "scripts/loader.php", "scripts/import.php");

function UpdateStamp($moment)
{
    return str_replace(array(" ", ":"), "-", $moment);
}

function WizardIdentifier($moment)
{
    return "zelvo:zkladr.update." . UpdateStamp($moment);
}

function WizardRootFolder($moment)
{
    return "zelvo/zkladr.update." . UpdateStamp($moment);
}

// Installs the wizard for the release moment ("YYYY-MM-DD HH:MM:SS", GMT) below
// $wizardsFolder and returns the wizard's folder.
function InstallWizard($wizardsFolder, $moment)
{
    $package = getenv("KLADR_WIZARD_PACKAGE");
    if ($package !== false && $package !== "") {
        return InstallWizardFromPackage($wizardsFolder, $package);
    }
    return InstallWizardFromTemplates($wizardsFolder, $moment);
}

function InstallWizardFromPackage($wizardsFolder, $packageFile)
{
    MakeFolder($wizardsFolder);
    $command = "tar -xzf " . escapeshellarg($packageFile) . " -C " . escapeshellarg($wizardsFolder) . " 2>&1";
    exec($command, $output, $status);
    if ($status != 0) {
        throw new RuntimeException("cannot unpack $packageFile: " . implode("\n", $output));
    }
    $folders = glob($wizardsFolder . "/zelvo/zkladr.update.*", GLOB_ONLYDIR);
    if (count($folders) != 1) {
        throw new RuntimeException("$packageFile holds no single wizard folder");
    }
    return $folders[0];
}

function InstallWizardFromTemplates($wizardsFolder, $moment)
{
    $folder = $wizardsFolder . "/" . WizardRootFolder($moment);
    $substitutions = array(
        "#KLADR_DATE_OF_UPDATE_FORMATED#" => $moment . " GMT",
        "#KLADR_WIZARD_IDENTIFIER#" => WizardIdentifier($moment),
    );
    foreach (CODE_TEMPLATES as $template => $name) {
        WriteBytes($folder . "/" . $name, PrepareTemplate(SplicedTemplate($template), $substitutions));
    }
    foreach (LANGUAGE_TEMPLATES as $name) {
        WriteBytes($folder . "/lang/en/" . $name, PrepareTemplate(ReadBytes(TEMPLATES_FOLDER . "/lang/en/" . $name), $substitutions));
        $russian = PrepareTemplate(ReadBytes(TEMPLATES_FOLDER . "/lang/ru/" . $name), $substitutions);
        WriteBytes($folder . "/lang/ru-utf-8/" . $name, $russian);
        WriteBytes($folder . "/lang/ru-windows-1251/" . $name, mb_convert_encoding($russian, "Windows-1251", "UTF-8"));
    }
    WriteBytes($folder . "/images/loading.gif", ReadBytes(TEMPLATES_FOLDER . "/images/loading.gif"));
    MakeFolder($folder . "/source");
    MakeFolder($folder . "/upload");
    return $folder;
}

// A code template with the scripts' shared code in place of its line
// SHARED_MARKER, as the program embeds it: the code between the shared file's
// opening tag line and its closing tag.
function SplicedTemplate($template)
{
    $shared = ReadBytes(TEMPLATES_FOLDER . "/" . SHARED_TEMPLATE);
    $open = strpos($shared, "<?\r\n") + 4;
    $code = substr($shared, $open, strrpos($shared, "\r\n?>") + 2 - $open);
    return str_replace(SHARED_MARKER, $code, ReadBytes(TEMPLATES_FOLDER . "/" . $template));
}

// The byte order mark goes wherever it stands; each placeholder in turn.
function PrepareTemplate($bytes, $substitutions)
{
    $text = str_replace(UTF8_BOM, "", $bytes);
    foreach ($substitutions as $placeholder => $value) {
        $text = str_replace($placeholder, $value, $text);
    }
    return $text;
}

function ReadBytes($file)
{
    $bytes = file_get_contents($file);
    if ($bytes === false) {
        throw new RuntimeException("cannot read $file");
    }
    return $bytes;
}

function WriteBytes($file, $bytes)
{
    MakeFolder(dirname($file));
    if (file_put_contents($file, $bytes) === false) {
        throw new RuntimeException("cannot write $file");
    }
}

function MakeFolder($folder)
{
    if (!is_dir($folder) && !mkdir($folder, 0777, true)) {
        throw new RuntimeException("cannot make $folder");
    }
}

function RemoveTree($path)
{
    if (is_link($path) || is_file($path)) {
        unlink($path);
        return;
    }
    if (!is_dir($path)) {
        return;
    }
    foreach (scandir($path) as $name) {
        if ($name != "." && $name != "..") {
            RemoveTree($path . "/" . $name);
        }
    }
    rmdir($path);
}

function CopyTree($from, $to)
{
    MakeFolder($to);
    foreach (scandir($from) as $name) {
        if ($name == "." || $name == "..") {
            continue;
        }
        if (is_dir($from . "/" . $name)) {
            CopyTree($from . "/" . $name, $to . "/" . $name);
        } else {
            copy($from . "/" . $name, $to . "/" . $name);
        }
    }
}

// Every file below a folder, as paths relative to it.
function TreeFiles($folder, $prefix = "")
{
    $files = array();
    foreach (scandir($folder) as $name) {
        if ($name == "." || $name == "..") {
            continue;
        }
        if (is_dir($folder . "/" . $name)) {
            $files = array_merge($files, TreeFiles($folder . "/" . $name, $prefix . $name . "/"));
        } else {
            $files[] = $prefix . $name;
        }
    }
    sort($files);
    return $files;
}
