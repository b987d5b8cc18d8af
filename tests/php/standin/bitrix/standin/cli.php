<?php
// Runs one request of the stand-in site from the command line, as a web server
// would run the script: document root, request data, working folder.
//   php cli.php DOCUMENT_ROOT SITE_PATH [GET_QUERY [POST_QUERY]]
// The script's output is the response.

if ($argc < 3) {
    fwrite(STDERR, "usage: php cli.php DOCUMENT_ROOT SITE_PATH [GET_QUERY [POST_QUERY]]\n");
    exit(2);
}
$_SERVER["DOCUMENT_ROOT"] = rtrim($argv[1], "/");
$standinScript = $_SERVER["DOCUMENT_ROOT"] . $argv[2];
$_GET = array();
$_POST = array();
parse_str(isset($argv[3]) ? $argv[3] : "", $_GET);
parse_str(isset($argv[4]) ? $argv[4] : "", $_POST);
$_REQUEST = array_merge($_GET, $_POST);
$_SERVER["REQUEST_METHOD"] = isset($argv[4]) ? "POST" : "GET";
$_SERVER["SCRIPT_NAME"] = $_SERVER["PHP_SELF"] = $argv[2];
$_SERVER["SCRIPT_FILENAME"] = $standinScript;
$_SERVER["REQUEST_URI"] = $argv[2] . ($_GET ? "?" . $argv[3] : "");
unset($argv, $argc);

if (!is_file($standinScript)) {
    fwrite(STDERR, "no such script: " . $standinScript . "\n");
    exit(2);
}
chdir(dirname($standinScript));
include($standinScript);
