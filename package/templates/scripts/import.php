<?
// Processing of the prepared files: every request does one portion of at most
// the step length and records where it stopped, so that the next one goes on.
// #KLADR_SHARED_PHP#
define("STOP_STATISTICS", true);
require_once($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/main/include/prolog_before.php");
require_once($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/main/classes/general/wizard.php");
require_once($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/main/classes/general/csv_data.php");
require_once($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/zelvo.kladr/general/kladrupdate.php");

// Every portion of an update is recorded in scripts/log.txt.
define("WZKLADR_WRITE_TO_LOG", 1);

// The import's position (see WzkladrSaveProgress): its file in "upload".
define("WZKLADR_PROGRESS_FILE", "progress.dat");

$lang = WzkladrScriptLanguage();

$wizard = new CWizard("#KLADR_WIZARD_IDENTIFIER#");
$wizard->IncludeWizardLang("scripts/import.php", $lang);
$path = $wizard->GetPath();

if ($APPLICATION->GetGroupRight("zelvo.kladr") < "W")
{
	echo GetMessage("WZK_IMPORT_ERROR_ACCESS_DENIED");
	require($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/main/include/epilog_after.php");
	die();
}
echo WzkladrTokenScript();

// Whole seconds, at most an hour (the parameters page takes no more), so that
// the time limit raised for a portion stays a whole number too.
$stepLength = (isset($_REQUEST["STEP_LENGTH"]) && is_scalar($_REQUEST["STEP_LENGTH"])) ? intval($_REQUEST["STEP_LENGTH"]) : 0;
if ($stepLength <= 0)
	$stepLength = 10;
$stepLength = min(3600, $stepLength);
$step = (isset($_REQUEST["STEP"]) && is_scalar($_REQUEST["STEP"])) ? intval($_REQUEST["STEP"]) : 0;

if (!WzkladrIsWizardRequest())
{
	echo WzkladrImportError($step, WzkladrRefusalText($_SERVER["DOCUMENT_ROOT"].$path."/upload/", GetMessage("WZK_IMPORT_ERROR_REQUEST"), GetMessage("WZK_IMPORT_ERROR_UNFINISHED")));
	WzkladrEndAnswer();
	require($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/main/include/epilog_after.php");
	die();
}
WzkladrCatchFatalErrors($step, function ($stage, $text) {
	return WzkladrImportError($stage, GetMessage("WZK_IMPORT_ERROR")." ".WzkladrEscape($text));
});
$stepLength = WzkladrPortionLength($stepLength);

$uploadFolder = $_SERVER["DOCUMENT_ROOT"].$path."/upload/";

// One request of the wizard at a time works in "upload": another one waits a
// little, then the page sends it again by itself.
$uploadLock = WzkladrLockUpload($uploadFolder);
if ($uploadLock === null)
{
	echo WzkladrImportError($step, GetMessage("WZK_IMPORT_FILE_ERROR")." upload");
	WzkladrEndAnswer();
	require($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/main/include/epilog_after.php");
	die();
}
if ($uploadLock === false)
{
	echo WzkladrScript("ImportLater(".$step.");");
	WzkladrEndAnswer();
	require($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/main/include/epilog_after.php");
	die();
}

// A request that read the session before a new run was made acts on nothing.
if (!WzkladrIsRunOfUpload($uploadFolder))
{
	echo WzkladrImportError($step, WzkladrRefusalText($uploadFolder, GetMessage("WZK_IMPORT_ERROR_REQUEST"), GetMessage("WZK_IMPORT_ERROR_UNFINISHED")));
	WzkladrEndAnswer();
	require($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/main/include/epilog_after.php");
	die();
}

// The position of the import is the one of the progress file; the session only mirrors it.
if (!WzkladrLoadProgress($uploadFolder))
{
	echo WzkladrImportError($step, GetMessage("WZK_IMPORT_FILE_ERROR")." ".WZKLADR_PROGRESS_FILE);
	WzkladrEndAnswer();
	require($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/main/include/epilog_after.php");
	die();
}
$fileList = (isset($_SESSION["wzkladr_file_list"]) && is_array($_SESSION["wzkladr_file_list"])) ? $_SESSION["wzkladr_file_list"] : array();
$actions = (isset($_SESSION["wzkladr_actions"]) && is_array($_SESSION["wzkladr_actions"])) ? array_values($_SESSION["wzkladr_actions"]) : array();
$updateSocrbase = !empty($_SESSION["wzkladr_update_socrbase"]);
$updateDeleted = !empty($_SESSION["wzkladr_update_deleted"]);

// The import's position lives in "upload/progress.dat", written after every
// record the module has taken, so that a request killed at any moment leaves
// the last complete value. Each position is a line of its own, appended in one
// write: the action, file index, byte position, units done, the action begun,
// and a check sum; the last sound line counts, so a line cut short by a crash
// leaves the one before it. Every request begins the file anew with its
// starting position (written aside, then put in its place), so it stays small.
// The line's values before and after the byte position, which alone changes
// from record to record.
function WzkladrProgressAround()
{
	return array(
		intval($_SESSION["wzkladr_import_action_index"])." ".intval($_SESSION["wzkladr_import_file_index"])." ",
		" ".intval($_SESSION["wzkladr_import_progress"])." ".intval($_SESSION["wzkladr_import_started_action"]),
	);
}

// The values of a line, or false when it is not sound.
function WzkladrParseProgressLine($line)
{
	if (!preg_match("/^([0-9]+( [0-9]+){4}) ([0-9a-f]{8})\$/D", $line, $match) || $match[3] !== sprintf("%08x", crc32($match[1])))
		return false;
	return array_map("intval", explode(" ", $match[1]));
}

// Reads the position into the session's keys; no file is the start of a run.
// False when the file is there but has no sound line at its end.
function WzkladrLoadProgress($uploadFolder)
{
	$fileName = $uploadFolder.WZKLADR_PROGRESS_FILE;
	$values = array(0, 0, 0, 0, 0);
	if (is_file($fileName))
	{
		$handle = @fopen($fileName, "rb");
		$size = @filesize($fileName);
		if ($handle === false || $size === false)
			return false;
		fseek($handle, max(0, $size - 4096));
		$tail = stream_get_contents($handle);
		fclose($handle);
		$lines = explode("\n", is_string($tail) ? $tail : "");
		// The part after the last line end is a line cut short.
		array_pop($lines);
		$found = false;
		for ($i = count($lines) - 1; $i >= 0 && $found === false; $i--)
			$found = WzkladrParseProgressLine($lines[$i]);
		if ($found === false)
			return false;
		$values = $found;
	}
	foreach (WzkladrSessionKeys("import") as $i => $key)
		$_SESSION[$key] = $values[$i];
	return true;
}

// Appends the position of the session's keys to the file, in one write.
function WzkladrSaveProgress($uploadFolder)
{
	$around = WzkladrProgressAround();
	WzkladrAppendProgress($uploadFolder, $around[0].intval($_SESSION["wzkladr_import_pos"]).$around[1]);
}

// Appends a position line of $body, the values of the line, and its check sum.
function WzkladrAppendProgress($uploadFolder, $body)
{
	static $handle = null;
	$line = $body." ".sprintf("%08x", crc32($body))."\n";
	if ($handle === null)
	{
		$fileName = $uploadFolder.WZKLADR_PROGRESS_FILE;
		if (@file_put_contents($fileName.".new", $line) !== strlen($line) || !@rename($fileName.".new", $fileName))
			throw new RuntimeException(WZKLADR_PROGRESS_FILE);
		$handle = @fopen($fileName, "ab");
		if ($handle === false)
			throw new RuntimeException(WZKLADR_PROGRESS_FILE);
		return;
	}
	if (fwrite($handle, $line) !== strlen($line))
		throw new RuntimeException(WZKLADR_PROGRESS_FILE);
}

// The region's line of the region list and the list's update time (0 unless
// digits), false when the list or the line is gone.
function WzkladrRegionListEntry($uploadFolder, $code)
{
	if (!is_file($uploadFolder."regions.csv"))
		return false;
	$csv = WzkladrOpenCsv($uploadFolder."regions.csv");
	$updateTime = 0;
	for ($lineNumber = 1; $fields = $csv->Fetch(); $lineNumber++)
	{
		if ($lineNumber == 1 && isset($fields[0]) && preg_match("/^[0-9]+\$/D", $fields[0]))
			$updateTime = intval($fields[0]);
		elseif ($lineNumber > 4 && isset($fields[0]) && strval($fields[0]) === strval($code))
			return array($fields, $updateTime);
	}
	return false;
}

function WzkladrImportError($stage, $html)
{
	return WzkladrScript("ImportError(".intval($stage).", '".CUtil::JSEscape("<br /><div style=\"color: red;\">".$html."</div>")."');");
}

function WzkladrOpenCsv($fileName)
{
	$csv = new CCSVData();
	$csv->LoadFile($fileName);
	$csv->SetFieldsType("R");
	$csv->SetFirstHeader(false);
	$csv->SetDelimiter(";");
	return $csv;
}

// The update time is line 1 of the region list.
function WzkladrReadUpdateTime($uploadFolder)
{
	if (!is_file($uploadFolder."regions.csv"))
		return;
	$csv = WzkladrOpenCsv($uploadFolder."regions.csv");
	WzkladrSetUpdateTime($csv->Fetch());
}

// Only a time of digits is kept, as an integer: it goes to the module.
function WzkladrSetUpdateTime($fields)
{
	if (is_array($fields) && isset($fields[0]) && preg_match("/^[0-9]+\$/D", $fields[0]))
		$_SESSION["wzkladr_import_update_time"] = intval($fields[0]);
}

function WzkladrUpdateTime()
{
	return isset($_SESSION["wzkladr_import_update_time"]) ? intval($_SESSION["wzkladr_import_update_time"]) : 0;
}

// Progress of the action that the next request works on; $partPercent is the
// share of the current file done so far, or false before the file is begun.
function WzkladrProgress($action, $fileIndex, $partPercent)
{
	$isDelete = ($action["action"] == "delete");
	$message = GetMessage("WZK_IMPORT_TOTAL").", "
		.GetMessage($isDelete ? "WZK_IMPORT_DELETING_REGION" : "WZK_IMPORT_INSTALLING_REGION").": ".$action["name"];
	if ($isDelete)
	{
		$message2 = GetMessage("WZK_IMPORT_ACTION")." 1 ".GetMessage("WZK_IMPORT_FROM")." 1";
	}
	else
	{
		$code = strval($action["code"]);
		$fileCount = isset($_SESSION["wzkladr_filecounter"][$code]) ? intval($_SESSION["wzkladr_filecounter"][$code]) : 2;
		// Past the last file only the region's finish is left.
		$fileNumber = ($fileIndex >= count(WzkladrRegionFileKinds())) ? $fileCount : WzkladrFileNumber(WzkladrFileSizes($code), $fileIndex);
		$message2 = GetMessage("WZK_IMPORT_ACTION")." ".$fileNumber." ".GetMessage("WZK_IMPORT_FROM")." ".$fileCount;
		if ($partPercent !== false)
			$message2 .= " (".$partPercent."%)";
	}
	$amount = isset($_SESSION["wzkladr_progress_counter"]) ? intval($_SESSION["wzkladr_progress_counter"]) : 0;
	return "{'AMOUNT': '".CUtil::JSEscape($amount)."', "
		."'POS': '".CUtil::JSEscape($_SESSION["wzkladr_import_progress"])."', "
		."'MESSAGE': '".CUtil::JSEscape($message)."', "
		."'MESSAGE2': '".CUtil::JSEscape($message2)."'}";
}

// The stages after the region actions: the two lists, when chosen, then the end.
function WzkladrAfterActions($updateSocrbase, $updateDeleted)
{
	$html = WzkladrScript("jsPB.Update(100);").GetMessage("WZK_IMPORT_DONE");
	if ($updateSocrbase)
		return $html."<br />".GetMessage("WZK_IMPORT_INSTALLING_SOCRBASE").WzkladrScript("Import(3); jsPB.Remove(true);");
	if ($updateDeleted)
		return $html."<br />".GetMessage("WZK_IMPORT_INSTALLING_DELETED").WzkladrScript("Import(4); jsPB.Remove(true);");
	return $html.WzkladrScript("Import(5); jsPB.Remove(true);");
}

function WzkladrStartActions($actions)
{
	$index = min($_SESSION["wzkladr_import_action_index"], count($actions) - 1);
	return WzkladrScript("jsPB.Init('progress'); Import(2, "
		.WzkladrProgress($actions[$index], $_SESSION["wzkladr_import_file_index"], false).");");
}

function WzkladrIsRegionCode($code)
{
	return preg_match("/^[0-9]{2}\$/D", strval($code)) === 1;
}

// One request's work on an update action: the region's begin (StartUpdate), a
// portion of the records of its current file from the saved position on, until
// the file ends or the portion's time is up, or the region's finish
// (FinishUpdate); each in a request of its own, so that neither waits at the end
// of a portion whose time is up. The saved position moves on with every record
// the module has taken, so when the module fails part-way, or the request is
// killed, the next request goes on with the first record it has not taken.
// Returns the share of the file done when the portion ends inside the file,
// false when the step is done, or the name of a file that is missing.
function WzkladrUpdatePortion($action, $uploadFolder, $endTime)
{
	$code = strval($action["code"]);
	$actionIndex = $_SESSION["wzkladr_import_action_index"];
	$fileIndex = $_SESSION["wzkladr_import_file_index"];
	$sizes = WzkladrFileSizes($code);
	if ($_SESSION["wzkladr_import_started_action"] != $actionIndex + 1)
	{
		// A region is begun once, and only with all its prepared files at hand.
		for ($i = 0; $i < count(WzkladrRegionFileKinds()); $i++)
		{
			$name = WzkladrRegionFileName($code, $i);
			if ($name === false || (WzkladrRegionHasFile($sizes, $i) && !is_file($uploadFolder.$name)))
				return strval($name);
		}
		WzkladrMarkUnfinished($uploadFolder, $action);
		SKladrUpdate::StartUpdate($code);
		$_SESSION["wzkladr_import_started_action"] = $actionIndex + 1;
		$_SESSION["wzkladr_import_file_index"] = 0;
		$_SESSION["wzkladr_import_pos"] = 0;
		WzkladrSaveProgress($uploadFolder);
		return false;
	}

	if ($fileIndex < count(WzkladrRegionFileKinds()))
	{
		$name = WzkladrRegionFileName($code, $fileIndex);
		if ($name === false || !is_file($uploadFolder.$name))
			return strval($name);

		$resumedPosition = $_SESSION["wzkladr_import_pos"];
		$csv = WzkladrOpenCsv($uploadFolder.$name);
		if ($resumedPosition > 0)
			$csv->SetPos($resumedPosition);
		$fileDone = false;
		$around = WzkladrProgressAround();
		while (true)
		{
			$fields = $csv->Fetch();
			if ($fields === false)
			{
				$fileDone = true;
				break;
			}
			SKladrUpdate::AddEntry($code, $fileIndex, $fields);
			$position = $csv->GetPos();
			$_SESSION["wzkladr_import_pos"] = $position;
			WzkladrAppendProgress($uploadFolder, $around[0].$position.$around[1]);
			if (microtime(true) >= $endTime)
				break;
		}
		WzkladrWriteLog($action, $resumedPosition, $fileIndex);
		if (!$fileDone)
		{
			$fileLength = $csv->iFileLength;
			return ($fileLength > 0) ? round($_SESSION["wzkladr_import_pos"] / $fileLength * 100) : 100;
		}

		$fileIndex = WzkladrNextFileIndex($sizes, $fileIndex);
		$_SESSION["wzkladr_import_pos"] = 0;
		$_SESSION["wzkladr_import_file_index"] = $fileIndex;
		$_SESSION["wzkladr_import_progress"]++;
		WzkladrSaveProgress($uploadFolder);
		// Removed only once the position has left it.
		@unlink($uploadFolder.$name);
		return false;
	}

	// Every file taken: the region is finished with its line of the region list
	// and the release's update time, never without them.
	$entry = WzkladrRegionListEntry($uploadFolder, $code);
	if ($entry === false || $entry[1] < 1200000000)
		return "regions.csv";
	SKladrUpdate::FinishUpdate($code, $entry[0], $entry[1]);
	$_SESSION["wzkladr_import_file_index"] = 0;
	$_SESSION["wzkladr_import_pos"] = 0;
	$_SESSION["wzkladr_import_action_index"]++;
	WzkladrSaveProgress($uploadFolder);
	@unlink($uploadFolder."unfinished.dat");
	return false;
}

// Written, whole, before the region is begun (see WzkladrUnfinishedRegion).
function WzkladrMarkUnfinished($uploadFolder, $action)
{
	$bytes = serialize(array("code" => strval($action["code"]), "name" => strval($action["name"]), "run" => strval($_SESSION["wzkladr_run_id"])));
	$fileName = $uploadFolder."unfinished.dat";
	if (@file_put_contents($fileName.".new", $bytes) !== strlen($bytes) || !@rename($fileName.".new", $fileName))
		throw new RuntimeException("unfinished.dat");
}

function WzkladrDeletePortion($action, $uploadFolder)
{
	SKladrUpdate::DeleteRegion(strval($action["code"]));
	$_SESSION["wzkladr_import_action_index"]++;
	$_SESSION["wzkladr_import_progress"]++;
	WzkladrSaveProgress($uploadFolder);
}

// How long a portion works on records: the step length asked for, at least 1
// second. Where PHP limits a request's run time, the limit is raised to the step
// length and a margin for the module's calls around the records (StartUpdate,
// FinishUpdate, DeleteRegion, the lists) and the page's end; where it cannot be
// raised, the portion is shortened to leave that margin below it.
function WzkladrPortionLength($stepLength)
{
	$stepLength = max(1, intval($stepLength));
	$margin = max(5, intval(ceil($stepLength / 4)));
	$limit = intval(ini_get("max_execution_time"));
	if ($limit > 0 && $limit < $stepLength + $margin)
	{
		// A host may have disabled set_time_limit, which PHP then does not know at all.
		if (function_exists("set_time_limit"))
			@set_time_limit($stepLength + $margin);
		$limit = intval(ini_get("max_execution_time"));
		if ($limit > 0 && $limit < $stepLength + $margin)
			$stepLength = max(1, $limit - max(5, intval(ceil($limit / 4))));
	}
	return $stepLength;
}

function WzkladrWriteLog($action, $resumedPosition, $fileIndex)
{
	if (!WZKLADR_WRITE_TO_LOG)
		return;
	$kinds = WzkladrRegionFileKinds();
	$record = date("D M j G:i:s T Y")."\n"
		."Action: ".$action["action"];
	if ($resumedPosition > 0)
		$record .= "(continued from position ".$resumedPosition.")";
	$record .= "\nTable: ".$kinds[$fileIndex][1]
		."\nRegion: ".$action["code"]."\n"
		."\n\n";
	@file_put_contents(dirname(__FILE__)."/log.txt", $record, FILE_APPEND);
}

// The update time is needed by every import, also one without region files.
if ($step == 0)
	WzkladrReadUpdateTime($uploadFolder);

switch ($step)
{
	case 0:
		if (count($fileList) > 0)
			echo "<br />".GetMessage("WZK_IMPORT_PREPARE_REGIONS").WzkladrScript("Import(1);");
		elseif (count($actions) > 0)
			echo "<br />".GetMessage("WZK_IMPORT_DO_REGIONS_ACTIONS").WzkladrStartActions($actions);
		elseif ($updateSocrbase)
			echo "<br />".GetMessage("WZK_IMPORT_INSTALLING_SOCRBASE").WzkladrScript("Import(3);");
		elseif ($updateDeleted)
			echo "<br />".GetMessage("WZK_IMPORT_INSTALLING_DELETED").WzkladrScript("Import(4);");
		break;

	case 1:
		// The region list stays in "upload" until the end: each region's finish
		// reads its line there, also after a request was killed.
		WzkladrReadUpdateTime($uploadFolder);
		// A repeated request of a run without region actions goes on with the lists.
		if (count($actions) == 0)
			echo WzkladrAfterActions($updateSocrbase, $updateDeleted);
		else
			echo GetMessage("WZK_IMPORT_DONE")."<br />".GetMessage("WZK_IMPORT_DO_REGIONS_ACTIONS").WzkladrStartActions($actions);
		break;

	case 2:
		$endTime = microtime(true) + $stepLength;
		$actionIndex = $_SESSION["wzkladr_import_action_index"];
		$fileIndex = $_SESSION["wzkladr_import_file_index"];
		$partPercent = false;
		if ($actionIndex < count($actions))
		{
			$action = $actions[$actionIndex];
			$code = strval($action["code"]);
			// Nothing but a two-digit code reaches a file path or the module.
			if (!WzkladrIsRegionCode($code))
			{
				echo WzkladrImportError(2, GetMessage("WZK_IMPORT_ERROR")." ".WzkladrEscape($code));
				break;
			}
			try
			{
				if ($action["action"] == "update")
					$partPercent = WzkladrUpdatePortion($action, $uploadFolder, $endTime);
				else
					WzkladrDeletePortion($action, $uploadFolder);
			}
			catch (Throwable $exception)
			{
				// What the module has taken stays taken: the page's try again goes on from there.
				echo WzkladrImportError(2, GetMessage("WZK_IMPORT_ERROR")." ".WzkladrEscape($exception->getMessage()));
				break;
			}
			if (is_string($partPercent))
			{
				// The file and the region it belongs to; Cancel leaves the region named as unfinished.
				echo WzkladrImportError(2, GetMessage("WZK_IMPORT_FILE_ERROR")." ".WzkladrEscape($partPercent)
					." (".GetMessage("WZK_IMPORT_INSTALLING_REGION").": ".WzkladrEscape($code." ".$action["name"]).")");
				break;
			}
			$actionIndex = $_SESSION["wzkladr_import_action_index"];
			$fileIndex = $_SESSION["wzkladr_import_file_index"];
		}

		if ($actionIndex >= count($actions))
			echo WzkladrAfterActions($updateSocrbase, $updateDeleted);
		else
		{
			echo WzkladrScript("Import(2, ".WzkladrProgress($actions[$actionIndex], $fileIndex, $partPercent).");");
		}
		break;

	case 3:
		// A list that is gone (already replaced by an earlier request) is left as it is.
		$socrbaseFile = $uploadFolder."socrbase.csv";
		if (is_file($socrbaseFile))
		{
			$csv = WzkladrOpenCsv($socrbaseFile);
			SKladrUpdate::CleanSocrbase();
			while ($fields = $csv->Fetch())
				SKladrUpdate::AddSocrbaseEntry($fields);
			@unlink($socrbaseFile);
		}
		echo GetMessage("WZK_IMPORT_DONE");
		if ($updateDeleted)
			echo "<br />".GetMessage("WZK_IMPORT_INSTALLING_DELETED").WzkladrScript("Import(4);");
		else
			echo WzkladrScript("Import(5);");
		break;

	case 4:
		$deletedFile = $uploadFolder."deleted_regions.csv";
		if (is_file($deletedFile))
		{
			$csv = WzkladrOpenCsv($deletedFile);
			SKladrUpdate::StartUpdateDeletedRegions();
			while ($fields = $csv->Fetch())
				SKladrUpdate::AddDeletedRegionEntry($fields, WzkladrUpdateTime());
			SKladrUpdate::FinishUpdateDeletedRegions();
			@unlink($deletedFile);
		}
		echo GetMessage("WZK_IMPORT_DONE").WzkladrScript("Import(5);");
		break;

	case 5:
		@unlink($uploadFolder."regions.csv");
		echo "<br /><br />".GetMessage("WZK_IMPORT_ALL_DONE").WzkladrScript("EnableButton();");
		break;
}

WzkladrEndAnswer();
require($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/main/include/epilog_after.php");
?>