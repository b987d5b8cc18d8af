<?php
// Converts wizard templates between their stored form and an editing form.
//
// Stored form (what the program embeds): UTF-8 byte order mark at the start,
// CR LF line ends, no line end after the last line.
// Editing form: no byte order mark, LF line ends, one LF after the last line.
//
//   php template_format.php --store FILE...   editing or stored form -> stored form
//   php template_format.php --edit FILE...    stored form -> editing form
//   php template_format.php --check FILE...   exit 1 when a file is not in stored form

const BOM = "\xEF\xBB\xBF";

function ToLf($bytes)
{
    if (strncmp($bytes, BOM, 3) === 0) {
        $bytes = substr($bytes, 3);
    }
    return str_replace(array("\r\n", "\r"), "\n", $bytes);
}

function ToStored($bytes)
{
    $text = rtrim(ToLf($bytes), "\n");
    return BOM . str_replace("\n", "\r\n", $text);
}

function ToEditing($bytes)
{
    return rtrim(ToLf($bytes), "\n") . "\n";
}

// Problems of a stored file, empty when it is in stored form.
function StoredFormProblems($bytes)
{
    $problems = array();
    if (strncmp($bytes, BOM, 3) !== 0) {
        $problems[] = "no byte order mark at the start";
    }
    if (substr_count($bytes, BOM) > 1) {
        $problems[] = "byte order mark inside the text";
    }
    if (preg_match('/(?<!\r)\n/', $bytes) || preg_match('/\r(?!\n)/', $bytes)) {
        $problems[] = "line ends other than CR LF";
    }
    if (substr($bytes, -1) === "\n") {
        $problems[] = "line end after the last line";
    }
    return $problems;
}

if (PHP_SAPI === 'cli' && realpath($_SERVER['SCRIPT_FILENAME']) === __FILE__) {
    $mode = isset($argv[1]) ? $argv[1] : '';
    $files = array_slice($argv, 2);
    if (!in_array($mode, array('--store', '--edit', '--check'), true) || !$files) {
        fwrite(STDERR, "usage: php template_format.php --store|--edit|--check FILE...\n");
        exit(2);
    }
    $status = 0;
    foreach ($files as $file) {
        $bytes = file_get_contents($file);
        if ($bytes === false) {
            fwrite(STDERR, "$file: cannot read\n");
            $status = 1;
            continue;
        }
        if ($mode === '--check') {
            foreach (StoredFormProblems($bytes) as $problem) {
                fwrite(STDERR, "$file: $problem\n");
                $status = 1;
            }
            continue;
        }
        $converted = $mode === '--store' ? ToStored($bytes) : ToEditing($bytes);
        if ($converted !== $bytes) {
            file_put_contents($file, $converted);
        }
    }
    exit($status);
}
