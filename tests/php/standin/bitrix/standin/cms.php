<?php
// Stand-in for the core of the CMS, as far as the KLADR wizard uses it: the
// page constants, the application object, messages, sessions, files, modules.
// The site is configured by state/site.json; every request reads it anew.

define("B_PROLOG_INCLUDED", true);

require_once(__DIR__ . "/state.php");

$standinSite = StandinSiteConfig();
define("LANG", $standinSite["lang"]);
define("LANGUAGE_ID", $standinSite["language_id"]);
define("LANG_CHARSET", $standinSite["charset"]);
define("SITE_CHARSET", $standinSite["charset"]);
unset($standinSite);

// A session store without locking, in the same file as PHP's own: two requests
// of one session run side by side, and the one that ends last writes its copy.
class StandinUnlockedSessionStore implements SessionHandlerInterface
{
    private function FileName($id)
    {
        return StandinStateDir() . "/sess_" . $id;
    }

    public function open($path, $name): bool
    {
        return true;
    }

    public function close(): bool
    {
        return true;
    }

    public function read($id): string|false
    {
        $bytes = @file_get_contents($this->FileName($id));
        return $bytes === false ? "" : $bytes;
    }

    public function write($id, $data): bool
    {
        $temporary = $this->FileName($id) . "." . getmypid();
        return file_put_contents($temporary, $data) === strlen($data) && rename($temporary, $this->FileName($id));
    }

    public function destroy($id): bool
    {
        @unlink($this->FileName($id));
        return true;
    }

    public function gc($lifetime): int|false
    {
        return 0;
    }
}

// One session for the whole stand-in site, kept in the state folder in PHP's
// serialize format so that tests can read and seed it.
ini_set("session.serialize_handler", "php_serialize");
ini_set("session.use_cookies", "0");
ini_set("session.use_only_cookies", "0");
ini_set("session.use_trans_sid", "0");
ini_set("session.gc_probability", "0");
session_save_path(StandinStateDir());
session_id(STANDIN_SESSION_ID);
if (StandinSiteConfig()["session_store"] == "unlocked") {
    session_set_save_handler(new StandinUnlockedSessionStore(), true);
}
session_start();
StandinRenewSessionIdOnDemand();

class CMain
{
    public function ConvertCharset($text, $from, $to)
    {
        if (strcasecmp($from, $to) == 0) {
            return $text;
        }
        $site = StandinSiteConfig();
        if ($site["convert_charset"] == "fails") {
            return false;
        }
        if ($site["convert_charset"] == "gives nothing") {
            return "";
        }
        return mb_convert_encoding($text, $to, $from);
    }

    // The current user's right on a module: "D" (denied) < "R" < "W" < "X".
    public function GetGroupRight($moduleId)
    {
        $site = StandinSiteConfig();
        return isset($site["rights"][$moduleId]) ? $site["rights"][$moduleId] : "D";
    }
}

$APPLICATION = new CMain();

class CUtil
{
    // Escapes a text for a JavaScript string in single or double quotes.
    public static function JSEscape($text)
    {
        return str_replace(
            array("\\", "'", "\"", "\r\n", "\r", "\n", "*/", "</"),
            array("\\\\", "\\'", "\\\"", "\\n", "\\n", "\\n", "*\\/", "<\\/"),
            strval($text)
        );
    }
}

class CModule
{
    public static function IncludeModule($moduleId)
    {
        $site = StandinSiteConfig();
        if (empty($site["modules"][$moduleId])) {
            return false;
        }
        $include = $_SERVER["DOCUMENT_ROOT"] . "/bitrix/modules/" . $moduleId . "/include.php";
        if (is_file($include)) {
            require_once($include);
        }
        return true;
    }
}

$MESS = array();

function __IncludeLang($path, $returnArray = false)
{
    global $MESS;
    if (is_file($path)) {
        include($path);
    }
}

// A key that no language file defined is recorded: the wizard must not ask for one.
function GetMessage($name, $replace = null)
{
    global $MESS;
    if (!isset($MESS[$name])) {
        StandinRecord("missing_messages", $name);
        return "";
    }
    $text = $MESS[$name];
    if (is_array($replace)) {
        $text = str_replace(array_keys($replace), array_values($replace), $text);
    }
    return $text;
}

// True when the installed version (three dot-separated numbers) is at least the required one.
function CheckVersion($installed, $required)
{
    $a = explode(".", strval($installed));
    $b = explode(".", strval($required));
    for ($i = 0; $i < 3; $i++) {
        $x = isset($a[$i]) ? intval($a[$i]) : 0;
        $y = isset($b[$i]) ? intval($b[$i]) : 0;
        if ($x != $y) {
            return $x > $y;
        }
    }
    return true;
}

// Makes the folders of a full path; a path ending in "/" names a folder, any
// other path a file whose folder is made.
function CheckDirPath($path)
{
    $path = str_replace(array("\\", "//"), "/", $path);
    if (substr($path, -1) != "/") {
        $path = substr($path, 0, strrpos($path, "/"));
    }
    $path = rtrim($path, "/");
    if ($path === "" || is_dir($path)) {
        return true;
    }
    return mkdir($path, 0777, true);
}

// Deletes a file or a whole folder, the folder itself included; the path is
// relative to the document root.
function DeleteDirFilesEx($path)
{
    if (strlen($path) == 0 || $path == "/") {
        return false;
    }
    $fullPath = preg_replace("#/+#", "/", $_SERVER["DOCUMENT_ROOT"] . "/" . $path);
    if (is_file($fullPath) || is_link($fullPath)) {
        return unlink($fullPath);
    }
    if (!is_dir($fullPath)) {
        return false;
    }
    $ok = true;
    foreach (scandir($fullPath) as $name) {
        if ($name != "." && $name != "..") {
            $ok = DeleteDirFilesEx($path . "/" . $name) && $ok;
        }
    }
    return rmdir($fullPath) && $ok;
}

// The session token that the CMS's pages carry in their forms and requests, so
// that a request made by another site in the administrator's browser can be told
// apart: derived from the session, sent as the request parameter "sessid".
function bitrix_sessid()
{
    return StandinSessionToken(StandinSessionIdGeneration());
}

// A CMS may renew the id of a session while the administrator works (a security
// policy that changes it every so often, a login in another tab), and the token
// follows the id. The stand-in keeps its one session under one name and counts
// the renewals in state/session_id_generation; a test asks for one with
// state/renew_session_id holding N: the request after N more renews the id at
// its start, so its answer is the first with the new token. That request is
// still taken with the token it came with; every later one needs the new token.
function StandinSessionIdGeneration()
{
    $file = StandinStateDir() . "/session_id_generation";
    return is_file($file) ? intval(file_get_contents($file)) : 0;
}

function StandinSessionToken($generation)
{
    return md5("standin session token " . session_id() . ($generation > 0 ? " renewed " . $generation : ""));
}

function StandinRenewSessionIdOnDemand()
{
    $file = StandinStateDir() . "/renew_session_id";
    if (!is_file($file)) {
        return;
    }
    $left = intval(file_get_contents($file));
    if ($left > 0) {
        file_put_contents($file, strval($left - 1));
        return;
    }
    unlink($file);
    $GLOBALS["standinTokenBeforeRenewal"] = bitrix_sessid();
    file_put_contents(StandinStateDir() . "/session_id_generation", strval(StandinSessionIdGeneration() + 1));
    StandinRecord("session_id_renewals", isset($_SERVER["SCRIPT_NAME"]) ? $_SERVER["SCRIPT_NAME"] : "");
}

function bitrix_sessid_get($varName = "sessid")
{
    return $varName . "=" . bitrix_sessid();
}

function check_bitrix_sessid($varName = "sessid")
{
    if (!isset($_REQUEST[$varName]) || !is_string($_REQUEST[$varName])) {
        return false;
    }
    return $_REQUEST[$varName] === bitrix_sessid()
        || (isset($GLOBALS["standinTokenBeforeRenewal"]) && $_REQUEST[$varName] === $GLOBALS["standinTokenBeforeRenewal"]);
}
