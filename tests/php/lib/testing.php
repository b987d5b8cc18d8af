<?php
// A small test runner: a group file registers named cases with TestCase() and
// ends with RunTests(); a case fails on its first failed check or on any PHP
// warning, and the group's exit code is the number of failed cases (capped).

error_reporting(E_ALL);
set_error_handler(function ($severity, $message, $file, $line) {
    if (!(error_reporting() & $severity)) {
        return false;
    }
    throw new ErrorException($message, 0, $severity, $file, $line);
});

class CheckFailed extends Exception
{
}

$GLOBALS["TEST_CASES"] = array();

function TestCase($name, $body)
{
    $GLOBALS["TEST_CASES"][] = array($name, $body);
}

function RunTests()
{
    $filter = getenv("PHP_TEST_FILTER");
    $failed = 0;
    $run = 0;
    foreach ($GLOBALS["TEST_CASES"] as $case) {
        list($name, $body) = $case;
        if ($filter !== false && $filter !== "" && strpos($name, $filter) === false) {
            continue;
        }
        $run++;
        $started = microtime(true);
        try {
            $body();
            printf("[       OK ] %s (%.1f s)\n", $name, microtime(true) - $started);
        } catch (Throwable $e) {
            $failed++;
            printf("[  FAILED  ] %s\n    %s\n", $name, str_replace("\n", "\n    ", $e instanceof CheckFailed ? $e->getMessage() : get_class($e) . ": " . $e->getMessage() . "\n" . $e->getTraceAsString()));
        }
    }
    printf("%d of %d cases passed\n", $run - $failed, $run);
    if ($run == 0) {
        echo "no case was run\n";
        exit(1);
    }
    exit(min($failed, 100));
}

function Show($value)
{
    if (is_string($value)) {
        return '"' . addcslashes($value, "\0..\37\"\\\177..\377") . '"';
    }
    return str_replace("\n", " ", var_export($value, true));
}

function Fail($what)
{
    throw new CheckFailed($what);
}

function Check($condition, $what)
{
    if (!$condition) {
        Fail($what);
    }
}

function CheckEqual($expected, $actual, $what)
{
    if ($expected !== $actual) {
        Fail($what . "\n      expected: " . Show($expected) . "\n      actual:   " . Show($actual));
    }
}

function CheckContains($haystack, $needle, $what)
{
    if (strpos($haystack, $needle) === false) {
        Fail($what . "\n      missing: " . Show($needle) . "\n      in:      " . Show(substr($haystack, 0, 3000)));
    }
}

function CheckNotContains($haystack, $needle, $what)
{
    if (strpos($haystack, $needle) !== false) {
        Fail($what . "\n      unexpected: " . Show($needle) . "\n      in:         " . Show(substr($haystack, 0, 3000)));
    }
}

// Runs $body for every row of a table; a failure names the row.
function ForEachCase($table, $body)
{
    foreach ($table as $label => $row) {
        try {
            $body($row, $label);
        } catch (CheckFailed $e) {
            throw new CheckFailed("case " . Show($label) . ": " . $e->getMessage());
        }
    }
}
