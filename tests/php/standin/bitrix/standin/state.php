<?php
// The stand-in site's state folder: the site's settings, the session, the
// wizard engine's state, the module's data and the records of calls.

const STANDIN_SESSION_ID = "standin";

function StandinStateDir()
{
    return $_SERVER["DOCUMENT_ROOT"] . "/bitrix/standin/state";
}

function StandinDefaultSiteConfig()
{
    return array(
        "lang" => "en",
        "language_id" => "en",
        "charset" => "UTF-8",
        // Module id => installed.
        "modules" => array("zelvo.kladr" => true),
        // Module id => the current user's right.
        "rights" => array("zelvo.kladr" => "W"),
        // Version in the module's installer; the installer file itself can be removed.
        "module_version" => "1.0.0",
        // How the module hands out lists: "array" or "result" (an object with Fetch).
        "module_list_style" => "array",
        // Time that every SKladrUpdate::AddEntry takes, in milliseconds.
        "add_entry_delay_ms" => 0,
        // What $APPLICATION->ConvertCharset does between two charsets: "works",
        // "fails" (returns false) or "gives nothing" (returns "").
        "convert_charset" => "works",
        // The module fails on this AddEntry of a file, counted from 1 over all
        // requests ("code:file index:N"), as an exception or a PHP error ("exception"
        // or "error"); "" for never.
        "add_entry_failure" => "",
        "add_entry_failure_kind" => "exception",
        // The module stops on this AddEntry of a file ("code:file index:N", counted
        // like a failure), before it takes the record: it writes state/paused.flag
        // and waits until state/resume.flag exists; "" for never.
        "add_entry_pause" => "",
        // The session store: "files" (PHP's own, which locks the session for the
        // whole request) or "unlocked" (like stores that do not lock: a request
        // reads the session at its start and writes it whole at its end).
        "session_store" => "files",
    );
}

function StandinSiteConfig()
{
    $file = StandinStateDir() . "/site.json";
    $config = is_file($file) ? json_decode(file_get_contents($file), true) : array();
    return array_merge(StandinDefaultSiteConfig(), is_array($config) ? $config : array());
}

function StandinReadValue($name, $default)
{
    $file = StandinStateDir() . "/" . $name . ".ser";
    if (!is_file($file)) {
        return $default;
    }
    return unserialize(file_get_contents($file));
}

function StandinWriteValue($name, $value)
{
    $file = StandinStateDir() . "/" . $name . ".ser";
    file_put_contents($file . ".tmp", serialize($value));
    rename($file . ".tmp", $file);
}

// Appends one record to a log of the state folder (binary safe, one per line).
function StandinRecord($log, $value)
{
    file_put_contents(StandinStateDir() . "/" . $log . ".log", base64_encode(serialize($value)) . "\n", FILE_APPEND | LOCK_EX);
}

function StandinRecords($log)
{
    $file = StandinStateDir() . "/" . $log . ".log";
    $records = array();
    if (is_file($file)) {
        foreach (file($file, FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) as $line) {
            $records[] = unserialize(base64_decode($line));
        }
    }
    return $records;
}
