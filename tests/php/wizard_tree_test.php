<?php
// The wizard tree as a site gets it: every file is valid PHP or JavaScript.
require_once(__DIR__ . "/lib/testing.php");
require_once(__DIR__ . "/lib/wizard_tree.php");

TestCase("EveryPhpFileOfTheTreeCompiles", function () {
    $folder = sys_get_temp_dir() . "/kladr-php-tree-" . getmypid();
    try {
        $wizard = InstallWizard($folder, "2010-05-17 00:00:00");
        $files = array_values(array_filter(TreeFiles($wizard), function ($file) {
            return substr($file, -4) == ".php";
        }));
        // The four PHP code files and four language files in each of three folders.
        CheckEqual(4 + 4 * 3, count($files), "PHP files of the tree: " . implode(", ", $files));
        foreach ($files as $file) {
            // The CMS runs with short open tags, which the wizard's files use.
            $command = escapeshellarg(PHP_BINARY) . " -d short_open_tag=1 -d display_errors=stderr -l " . escapeshellarg($wizard . "/" . $file) . " 2>&1";
            exec($command, $output, $status);
            CheckEqual(0, $status, "$file: " . implode("\n", $output));
            $output = array();
        }
        Check(strpos(ReadBytes($wizard . "/lang/ru-windows-1251/wizard.php"), "\xEF\xBB\xBF") === false, "no byte order mark in the tree");
    } finally {
        RemoveTree($folder);
    }
});

TestCase("TheBrowserScriptCompiles", function () {
    $node = trim((string)shell_exec("command -v node || command -v nodejs"));
    if ($node === "") {
        Fail("node is needed to check the browser script");
    }
    $folder = sys_get_temp_dir() . "/kladr-php-tree-js-" . getmypid();
    try {
        $wizard = InstallWizard($folder, "2010-05-17 00:00:00");
        exec(escapeshellarg($node) . " --check " . escapeshellarg($wizard . "/js/import.js") . " 2>&1", $output, $status);
        CheckEqual(0, $status, implode("\n", $output));
    } finally {
        RemoveTree($folder);
    }
});

RunTests();
