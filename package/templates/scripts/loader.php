<?
// Preparation of the data files, one file per request: copies a file of the
// package's "source" folder to "upload", converted to the site's charset.
// #KLADR_SHARED_PHP#
require_once($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/main/include/prolog_before.php");
require_once($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/main/classes/general/wizard.php");
define("STOP_STATISTICS", true);
// A host may have disabled set_time_limit, which PHP then does not know at all.
if (function_exists("set_time_limit"))
	@set_time_limit(600);

$lang = WzkladrScriptLanguage();

$wizard = new CWizard("#KLADR_WIZARD_IDENTIFIER#");
$wizard->IncludeWizardLang("scripts/loader.php", $lang);

if ($APPLICATION->GetGroupRight("zelvo.kladr") < "W")
{
	echo GetMessage("WZK_LOADER_ERROR_ACCESS_DENIED");
	require($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/main/include/epilog_after.php");
	die();
}
echo WzkladrTokenScript();

$step = isset($_REQUEST["STEP"]) ? intval($_REQUEST["STEP"]) : 0;

if (!WzkladrIsWizardRequest())
{
	echo WzkladrScript("RunError(".$step.", '".CUtil::JSEscape(WzkladrErrorHtml(WzkladrRefusalText(dirname(__FILE__)."/../upload/", GetMessage("WZK_LOADER_ERROR_REQUEST"), GetMessage("WZK_LOADER_ERROR_UNFINISHED"))))."');");
	WzkladrEndAnswer();
	require($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/main/include/epilog_after.php");
	die();
}
WzkladrCatchFatalErrors($step, function ($stage, $text) {
	return WzkladrScript("RunError(".$stage.", '".CUtil::JSEscape(WzkladrErrorHtml(WzkladrEscape($text)))."');");
});

// One request of the wizard at a time works in "upload": another one waits a
// little, then the page sends it again by itself.
$uploadLock = WzkladrLockUpload(dirname(__FILE__)."/../upload/");
if ($uploadLock === null)
{
	echo WzkladrRunError($step, "upload");
	WzkladrEndAnswer();
	require($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/main/include/epilog_after.php");
	die();
}
if ($uploadLock === false)
{
	echo WzkladrScript("RunLater(".$step.");");
	WzkladrEndAnswer();
	require($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/main/include/epilog_after.php");
	die();
}
// A request that read the session before a new run was made acts on nothing.
if (!WzkladrIsRunOfUpload(dirname(__FILE__)."/../upload/"))
{
	echo WzkladrScript("RunError(".$step.", '".CUtil::JSEscape(WzkladrErrorHtml(WzkladrRefusalText(dirname(__FILE__)."/../upload/", GetMessage("WZK_LOADER_ERROR_REQUEST"), GetMessage("WZK_LOADER_ERROR_UNFINISHED"))))."');");
	WzkladrEndAnswer();
	require($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/main/include/epilog_after.php");
	die();
}

foreach (WzkladrSessionKeys("loader") as $key)
	$_SESSION[$key] = isset($_SESSION[$key]) ? intval($_SESSION[$key]) : 0;

$fileList = (isset($_SESSION["wzkladr_file_list"]) && is_array($_SESSION["wzkladr_file_list"])) ? array_values($_SESSION["wzkladr_file_list"]) : array();
$updateSocrbase = !empty($_SESSION["wzkladr_update_socrbase"]);
$updateDeleted = !empty($_SESSION["wzkladr_update_deleted"]);

// Copies a file of "source" to "upload" in the site's charset. Returns "" when
// done, else the key of the error message: a missing file fails; so does a file
// whose size differs from what the region list states for it ($statedSize, null
// for the two lists), a conversion that gives nothing, and a copy that cannot be
// written whole. An empty file (a region without streets) gives an empty copy.
function WzkladrPrepareFile($name, $statedSize = null)
{
	global $APPLICATION;

	$sourceFile = dirname(__FILE__)."/../source/".$name;
	$targetFile = dirname(__FILE__)."/../upload/".$name;
	// A failed preparation leaves no copy that processing could take.
	@unlink($targetFile);
	$text = is_file($sourceFile) ? @file_get_contents($sourceFile) : false;
	if ($text === false)
		return "WZK_LOADER_FILE_ERROR";
	if ($statedSize !== null && strlen($text) != $statedSize)
		return "WZK_LOADER_PREPARE_ERROR";
	if (strlen($text) > 0)
	{
		$text = $APPLICATION->ConvertCharset($text, "windows-1251", LANG_CHARSET);
		if (!is_string($text) || strlen($text) == 0)
			return "WZK_LOADER_PREPARE_ERROR";
	}
	// Written under another name first, so that a copy cut short is never taken for a prepared one.
	if (@file_put_contents($targetFile.".part", $text) !== strlen($text) || !@rename($targetFile.".part", $targetFile))
	{
		@unlink($targetFile.".part");
		return "WZK_LOADER_PREPARE_ERROR";
	}
	return "";
}

function WzkladrErrorHtml($text)
{
	return "<br /><div style=\"color: red;\">".$text."</div>";
}

function WzkladrRunError($stage, $name, $messageKey = "WZK_LOADER_FILE_ERROR")
{
	$html = WzkladrErrorHtml(GetMessage($messageKey)." ".WzkladrEscape($name));
	return WzkladrScript("RunError(".$stage.", '".CUtil::JSEscape($html)."');");
}

// Progress of the file that the next request prepares.
function WzkladrProgress($region, $fileIndex)
{
	$sizes = WzkladrFileSizes($region["code"]);
	$fileCount = isset($_SESSION["wzkladr_filecounter"][strval($region["code"])]) ? intval($_SESSION["wzkladr_filecounter"][strval($region["code"])]) : 2;
	$message = GetMessage("WZK_LOADER_LOADING_REGION").": ".$region["name"]
		." (".GetMessage("WZK_LOADER_LOADING_FILE")." ".WzkladrFileNumber($sizes, $fileIndex)." ".GetMessage("WZK_LOADER_LOADING_FROM")." ".$fileCount
		." - ".number_format($sizes[$fileIndex], 0, ",", " ")." ".GetMessage("WZK_LOADER_BYTES").")";
	$fullSize = isset($_SESSION["wzkladr_fullsize"]) ? intval($_SESSION["wzkladr_fullsize"]) : 0;
	return "{'AMOUNT': '".CUtil::JSEscape($fullSize)."', "
		."'POS': '".CUtil::JSEscape($_SESSION["wzkladr_loader_loaded_size"])."', "
		."'MESSAGE': '".CUtil::JSEscape($message)."'}";
}

// What follows the region files: the two lists, when chosen, then the end.
function WzkladrAfterRegions($updateSocrbase, $updateDeleted)
{
	if ($updateSocrbase)
		return "<br />".GetMessage("WZK_LOADER_LOADING_SOCRBASE").WzkladrScript("Run(2); jsPB.Remove(true);");
	if ($updateDeleted)
		return "<br />".GetMessage("WZK_LOADER_LOADING_DELETED").WzkladrScript("Run(3); jsPB.Remove(true);");
	return WzkladrScript("Run(4); jsPB.Remove(true);");
}

switch ($step)
{
	case 0:
		if (count($fileList) > 0)
		{
			$index = min($_SESSION["wzkladr_loader_action_index"], count($fileList) - 1);
			echo "<br />".GetMessage("WZK_LOADER_LOADING_REGIONS")
				.WzkladrScript("Run(1, ".WzkladrProgress($fileList[$index], $_SESSION["wzkladr_loader_file_index"]).");");
		}
		elseif ($updateSocrbase)
		{
			echo "<br />".GetMessage("WZK_LOADER_LOADING_SOCRBASE").WzkladrScript("Run(2); jsPB.Remove(true);");
		}
		elseif ($updateDeleted)
		{
			echo "<br />".GetMessage("WZK_LOADER_LOADING_DELETED").WzkladrScript("Run(3); jsPB.Remove(true);");
		}
		break;

	case 1:
		$index = $_SESSION["wzkladr_loader_action_index"];
		$fileIndex = $_SESSION["wzkladr_loader_file_index"];
		if ($index < count($fileList))
		{
			$code = strval($fileList[$index]["code"]);
			$name = WzkladrRegionFileName($code, $fileIndex);
			if ($name === false)
			{
				echo WzkladrRunError(1, "region_".$code);
				break;
			}
			$sizes = WzkladrFileSizes($code);
			$error = WzkladrPrepareFile($name, $sizes[$fileIndex]);
			if ($error != "")
			{
				echo WzkladrRunError(1, $name, $error);
				break;
			}

			$_SESSION["wzkladr_loader_loaded_size"] += $sizes[$fileIndex];
			$fileIndex = WzkladrNextFileIndex($sizes, $fileIndex);
			if ($fileIndex >= count(WzkladrRegionFileKinds()))
			{
				$fileIndex = 0;
				$index++;
			}
			$_SESSION["wzkladr_loader_action_index"] = $index;
			$_SESSION["wzkladr_loader_file_index"] = $fileIndex;
		}

		if ($index >= count($fileList))
			echo GetMessage("WZK_LOADER_DONE").WzkladrAfterRegions($updateSocrbase, $updateDeleted);
		else
			echo WzkladrScript("Run(1, ".WzkladrProgress($fileList[$index], $fileIndex).");");
		break;

	case 2:
		$error = WzkladrPrepareFile("socrbase.csv");
		if ($error != "")
			echo WzkladrRunError(2, "socrbase.csv", $error);
		elseif ($updateDeleted)
			echo GetMessage("WZK_LOADER_DONE")."<br />".GetMessage("WZK_LOADER_LOADING_DELETED").WzkladrScript("Run(3);");
		else
			echo GetMessage("WZK_LOADER_DONE").WzkladrScript("Run(4);");
		break;

	case 3:
		$error = WzkladrPrepareFile("deleted_regions.csv");
		if ($error != "")
			echo WzkladrRunError(3, "deleted_regions.csv", $error);
		else
			echo GetMessage("WZK_LOADER_DONE").WzkladrScript("Run(4);");
		break;

	case 4:
		echo "<br /><br />".GetMessage("WZK_LOADER_ALL_LOADED").WzkladrScript("EnableButton();");
		break;
}

WzkladrEndAnswer();
require($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/main/include/epilog_after.php");
?>