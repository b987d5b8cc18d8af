<?
if(!defined("B_PROLOG_INCLUDED") || B_PROLOG_INCLUDED!==true) die();
// #KLADR_SHARED_PHP#

// The CMS loads lang/<language id> by itself; the Russian texts come in the site's charset.
if (LANGUAGE_ID == "ru")
	__IncludeLang(dirname(__FILE__)."/lang/ru-".strtolower(LANG_CHARSET)."/".basename(__FILE__));

require_once($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/main/classes/general/csv_data.php");

// Size in megabytes with two decimals, never shown as less than 0.01.
function GetSizeInMb($bytes)
{
	$megabytes = $bytes / 1024 / 1024;
	if ($megabytes < 0.01)
		$megabytes = 0.01;
	return number_format($megabytes, 2, ".", "");
}

// Escapes a text of the data (region names and codes) for a page. Only ASCII
// characters are replaced, so the text may be in any charset of the site.
function WzkladrHtml($text)
{
	return str_replace(
		array("&", "<", ">", "\"", "'"),
		array("&amp;", "&lt;", "&gt;", "&quot;", "&#039;"),
		strval($text)
	);
}

// The rows of a module list, which comes as an array or as a database result.
function WzkladrRows($list)
{
	if (is_array($list))
		return $list;
	$rows = array();
	if (is_object($list))
	{
		while ($row = $list->Fetch())
			$rows[] = $row;
	}
	return $rows;
}

function WzkladrHasRows($list)
{
	if (is_array($list))
		return count($list) > 0;
	return is_object($list) && $list->Fetch() !== false;
}

// All lines of a ";"-separated file without header, each as its list of fields.
function WzkladrReadCsv($fileName)
{
	$lines = array();
	if (!is_file($fileName))
		return $lines;
	$csv = new CCSVData();
	$csv->LoadFile($fileName);
	$csv->SetFieldsType("R");
	$csv->SetFirstHeader(false);
	$csv->SetDelimiter(";");
	while ($fields = $csv->Fetch())
		$lines[] = $fields;
	return $lines;
}

function WzkladrField($fields, $index)
{
	return (is_array($fields) && isset($fields[$index])) ? $fields[$index] : "";
}

function WzkladrIsRegionCode($code)
{
	return is_string($code) && preg_match("/^[0-9]{2}\$/D", $code) === 1;
}

// Lines 1 and 2 of the region list: the update time, digits only and not before
// 2008, and the module version that the release needs.
function WzkladrHeaderIsSound($lines)
{
	$first = WzkladrField($lines, 0);
	$updateTime = WzkladrField($first, 0);
	$requiredVersion = trim(WzkladrField(WzkladrField($lines, 1), 0));
	return is_array($first) && count($first) == 1
		&& preg_match("/^[0-9]+\$/D", $updateTime) && intval($updateTime) >= 1200000000
		&& preg_match("/^[0-9]+\.[0-9]+\.[0-9]+\$/D", $requiredVersion);
}

// A release has at most 200 regions; its region list stays far below 1 MB.
define("WZKLADR_REGION_LIST_MAX_LINES", 200);
define("WZKLADR_REGION_LIST_MAX_BYTES", 1048576);

// The number of the first region line (from line 5 on) that is missing or
// damaged, 0 when every one is sound. A region line has at least 13 fields,
// four sizes of digits only in fields 10 to 13 and, when $checkCodes, a code
// of two digits that no earlier line has. A stray quote makes the reader take
// the rest of the file as one field, so that line is short and counts as
// damaged. A region line past the 200th is damaged too.
function WzkladrDamagedRegionLine($lines, $checkCodes)
{
	if (count($lines) < 5)
		return 5;
	$seenCodes = array();
	for ($i = 4; $i < count($lines); $i++)
	{
		if ($i >= 4 + WZKLADR_REGION_LIST_MAX_LINES)
			return $i + 1;
		$fields = $lines[$i];
		if (!is_array($fields) || count($fields) < 13)
			return $i + 1;
		if ($checkCodes && (!WzkladrIsRegionCode($fields[0]) || isset($seenCodes[$fields[0]])))
			return $i + 1;
		$seenCodes[strval($fields[0])] = true;
		for ($column = 9; $column <= 12; $column++)
		{
			if (!preg_match("/^[0-9]+\$/D", $fields[$column]))
				return $i + 1;
		}
	}
	return 0;
}

// The choice of step 2 and the progress of preparation and processing: gone
// after Cancel and when the wizard starts again, so that a stale request of the
// scripts finds nothing to do.
function WzkladrForgetChoice()
{
	foreach (WzkladrSessionKeys("choice") as $key)
		unset($_SESSION[$key]);
}

// The region that a run has begun and not finished (see WzkladrUnfinishedRegion),
// or false.
function WzkladrBegunRegion($wizard)
{
	return WzkladrUnfinishedRegion($_SERVER["DOCUMENT_ROOT"].$wizard->package->path."/upload/");
}

// True when the run that began the region is the session's run, so that the
// processing can go on with it.
function WzkladrRunGoesOn($region)
{
	return isset($_SESSION["wzkladr_run_id"], $_SESSION["wzkladr_actions"]) && is_array($_SESSION["wzkladr_actions"])
		&& strval($_SESSION["wzkladr_run_id"]) === strval($region["run"]);
}

function WzkladrBegunRegionText($region)
{
	return GetMessage("WZK_STEP1_UNFINISHED")." ".WzkladrHtml($region["code"]." ".$region["name"]).".";
}

// The posts of step 1 and step 2 change what the scripts work on (the working
// folder, the run): they hold the lock of "upload" that every script request
// holds, so that no check or change of theirs falls in the middle of a script's
// request (where the session store does not lock, the two run side by side).
// False when a request holds it for more than about three seconds; true where
// there is no folder yet or it cannot be opened (the step then fails on it).
function WzkladrHoldUploadLock($wizard)
{
	static $handle = null;
	if ($handle !== null)
		return true;
	$lock = WzkladrLockUpload($_SERVER["DOCUMENT_ROOT"].$wizard->package->path."/upload/");
	if ($lock === false)
		return false;
	$handle = $lock;
	return true;
}

// Empties the working folder and keeps it, so that a request waiting for its
// lock waits for this folder; keeps the lock file and, when $keepUnfinished, the
// record of a region left unfinished.
function WzkladrClearUpload($path, $keepUnfinished)
{
	$folder = $_SERVER["DOCUMENT_ROOT"].$path."/upload";
	if (is_dir($folder) && !is_link($folder))
	{
		foreach (scandir($folder) as $name)
		{
			if ($name == "." || $name == ".." || $name == "wizard.lock" || ($keepUnfinished && $name == "unfinished.dat"))
				continue;
			DeleteDirFilesEx($path."/upload/".$name);
		}
	}
	else
	{
		DeleteDirFilesEx($path."/upload");
	}
	CheckDirPath($folder."/");
}

// The blocks of a failed request on the preparation and processing pages: its
// message and a button that repeats it.
function WzkladrErrorBlocks()
{
	return "<div id=\"file_message\" style=\"display: none;\"></div>\r\n"
		."<div id=\"error_message\" style=\"display: none;\"><br />"
		."<input type=\"button\" value=\"".WzkladrHtml(GetMessage("WZK_STEP3_ERROR_TRY"))."\" onclick=\"RunAgain(); return false;\" /></div>\r\n";
}

// Page variables of the scripts' requests: the CMS's session token, which the
// scripts ask for so that only the wizard's own pages can make them act, and the
// texts shown for an answer that the page cannot use, a connection broken before
// the answer came and an answer that did not come in time.
function WzkladrRequestVariables()
{
	$runId = isset($_SESSION["wzkladr_run_id"]) ? strval($_SESSION["wzkladr_run_id"]) : "";
	return "var sessidParam = '".CUtil::JSEscape(bitrix_sessid_get())."';\r\n"
		."var runId = '".CUtil::JSEscape($runId)."';\r\n"
		."var brokenAnswerMessage = '".CUtil::JSEscape(GetMessage("WZK_STEP3_ERROR_ANSWER"))."';\r\n"
		."var connectionErrorMessage = '".CUtil::JSEscape(GetMessage("WZK_STEP3_ERROR_CONNECTION"))."';\r\n"
		."var timeoutErrorMessage = '".CUtil::JSEscape(GetMessage("WZK_STEP3_ERROR_TIMEOUT"))."';\r\n";
}

// A step length the scripts can take: whole seconds from 1 to 3600.
function WzkladrIsStepLength($value)
{
	return is_string($value) && preg_match("/^[0-9]{1,4}\$/D", $value) === 1
		&& intval($value) >= 1 && intval($value) <= 3600;
}

// The step length the processing page sends: the parameter's, kept within 1 to 3600.
function WzkladrStepLength($value)
{
	return min(3600, max(1, intval(is_scalar($value) ? $value : 0)));
}

class Step1 extends CWizardStep
{
	function InitStep()
	{
		$this->SetStepID("step1");
		$this->SetTitle(GetMessage("WZK_STEP1_TITLE"));
		$this->SetNextStep("step2");
		$this->SetCancelStep("cancel");
	}

	function ShowStep()
	{
		$errors = $this->GetErrors();
		if (!empty($errors))
			$this->content = GetMessage("WZK_STEP1_ERROR_CONTENT");
		else
			$this->content = GetMessage("WZK_STEP1_CONTENT");

		// A region left between its begin and its finish is named; while its run
		// stands, Next goes on with that run instead of starting another.
		$region = WzkladrBegunRegion($this->GetWizard());
		if ($region === false)
			return;
		$this->content .= "<p style=\"color: red;\">".WzkladrBegunRegionText($region)." ";
		if (WzkladrRunGoesOn($region))
		{
			$this->content .= GetMessage("WZK_STEP1_UNFINISHED_GO_ON")."</p>\r\n".$this->ShowHiddenField("go_on_run", strval($region["run"]));
			$this->SetNextStep("step4");
		}
		else
		{
			$this->content .= GetMessage("WZK_STEP1_UNFINISHED_AGAIN")."</p>\r\n";
		}
	}

	function OnPostForm()
	{
		global $APPLICATION;

		$wizard = $this->GetWizard();
		if (!$wizard->IsNextButtonClick() && !$wizard->IsFinishButtonClick())
			return;

		if (!WzkladrHoldUploadLock($wizard))
		{
			$this->SetError(GetMessage("WZK_STEP1_BUSY"), "busy");
			return;
		}

		// The run of an unfinished region goes on (to step 4) when the page offered
		// it; a page shown before the region was begun shows the offer first.
		$region = WzkladrBegunRegion($wizard);
		if ($region !== false && WzkladrRunGoesOn($region))
		{
			if ($wizard->GetVar("go_on_run") !== strval($region["run"]))
				$this->SetError(WzkladrBegunRegionText($region), "unfinished");
			return;
		}
		WzkladrForgetChoice();

		if (!CModule::IncludeModule("zelvo.kladr"))
		{
			$this->SetError(GetMessage("WZK_STEP1_ERROR1"), "error1");
			return;
		}

		// An empty working folder: cleared first, then made sure to exist; the
		// record of a region left unfinished by a lost run stays, so that it is
		// named until a run loads the region again.
		$path = $wizard->package->path;
		WzkladrClearUpload($path, $region !== false);

		// Read no further than the limit, so that a list of any length is refused
		// without filling the memory.
		$source = @file_get_contents($_SERVER["DOCUMENT_ROOT"].$path."/source/regions.csv", false, null, 0, WZKLADR_REGION_LIST_MAX_BYTES + 1);
		if (is_string($source) && strlen($source) > WZKLADR_REGION_LIST_MAX_BYTES)
		{
			// The line that goes past the limit is the damaged one.
			$this->SetError(GetMessage("WZK_STEP1_ERROR5")." ".(substr_count($source, "\n", 0, WZKLADR_REGION_LIST_MAX_BYTES) + 1).".", "error5");
			return;
		}
		$uploadFile = $_SERVER["DOCUMENT_ROOT"].$path."/upload/regions.csv";
		$converted = ($source === false || strlen($source) == 0) ? false : $APPLICATION->ConvertCharset($source, "windows-1251", LANG_CHARSET);
		if (!is_string($converted) || strlen($converted) == 0 || @file_put_contents($uploadFile, $converted) !== strlen($converted))
		{
			@unlink($uploadFile);
			$this->SetError(GetMessage("WZK_STEP1_ERROR2"), "error2");
			return;
		}

		// The whole list is read before anything else: step 2 deletes the loaded
		// regions that it does not find there, so a damaged list goes no further.
		$lines = WzkladrReadCsv($uploadFile);
		$requiredVersion = trim(WzkladrField(WzkladrField($lines, 1), 0));
		if (!WzkladrHeaderIsSound($lines))
		{
			@unlink($uploadFile);
			$this->SetError(GetMessage("WZK_STEP1_ERROR3"), "error3");
			return;
		}
		$damagedLine = WzkladrDamagedRegionLine($lines, true);
		if ($damagedLine > 0)
		{
			@unlink($uploadFile);
			$this->SetError(GetMessage("WZK_STEP1_ERROR5")." ".$damagedLine.".", "error5");
			return;
		}

		$versionOk = false;
		$installer = $_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/zelvo.kladr/install/index.php";
		if (file_exists($installer))
		{
			include_once($installer);
			if (class_exists("zelvo_kladr"))
			{
				$module = new zelvo_kladr();
				$versionOk = CheckVersion($module->MODULE_VERSION, $requiredVersion);
			}
		}
		if (!$versionOk)
		{
			// The release's own message, with its link to the maker's site.
			$message = WzkladrField(WzkladrField($lines, LANG == "ru" ? 2 : 3), 0);
			@unlink($uploadFile);
			$this->SetError($message, "error4");
		}
	}
}

class Step2 extends CWizardStep
{
	function InitStep()
	{
		$this->SetStepID("step2");
		$this->SetTitle(GetMessage("WZK_STEP2_TITLE"));
		$this->SetPrevStep("step1");
		$this->SetNextStep("step2_params");
		$this->SetCancelStep("cancel");

		$wizard = $this->GetWizard();
		$wizard->SetDefaultVars(array("upd_socrbase" => "Y", "upd_deleted" => "Y"));
	}

	function ShowStep()
	{
		CModule::IncludeModule("zelvo.kladr");
		$wizard = $this->GetWizard();

		// The module's regions by two-digit code.
		$moduleRegions = array();
		foreach (WzkladrRows(SKladrEntry::GetList()) as $row)
		{
			$moduleRegions[strval(substr($row["CODE"], 0, 2))] = array(
				"NAME" => $row["NAME"]." ".$row["SOCR"],
				"LAST_UPDATE" => intval($row["LAST_UPDATE"]),
				"SEEN" => false,
			);
		}

		// Without a sound working copy of the list (gone after Back or after step 1
		// was posted again in another tab) nothing is offered: every loaded region
		// would look missing from the release and be deleted.
		$lines = WzkladrReadCsv($_SERVER["DOCUMENT_ROOT"].$wizard->package->path."/upload/regions.csv");
		$_SESSION["wzkladr_names"] = array();
		$_SESSION["wzkladr_final_regions_count"] = 0;
		if (!WzkladrHeaderIsSound($lines) || WzkladrDamagedRegionLine($lines, false) > 0)
		{
			$this->SetNextStep(null);
			$this->content .= "<p style=\"color: red;\">".GetMessage("WZK_STEP2_ERROR_NO_LIST")."</p>\r\n";
			return;
		}
		$updateTime = intval(WzkladrField(WzkladrField($lines, 0), 0));

		$this->content .= $this->StyleBlock();
		$this->content .= $this->ScriptBlock();
		$this->content .= $this->TableHeader();

		if (!isset($_SESSION["wzkladr_sizes"]) || !is_array($_SESSION["wzkladr_sizes"]))
			$_SESSION["wzkladr_sizes"] = array();
		if (!isset($_SESSION["wzkladr_filecounter"]) || !is_array($_SESSION["wzkladr_filecounter"]))
			$_SESSION["wzkladr_filecounter"] = array();

		$rowNumber = 0;
		for ($i = 4; $i < count($lines); $i++)
		{
			$fields = $lines[$i];
			$code = strval(WzkladrField($fields, 0));
			$name = WzkladrField($fields, 1)." ".WzkladrField($fields, 2);
			$sizes = array();
			for ($column = 9; $column <= 12; $column++)
				$sizes[] = intval(WzkladrField($fields, $column));

			$_SESSION["wzkladr_final_regions_count"]++;
			if (!WzkladrIsRegionCode($code))
			{
				// Shown, never offered: no file or module call can take such a code.
				$rowNumber++;
				$this->content .= $this->RegionRow($rowNumber, $code, $name, 0, array_sum($sizes));
				continue;
			}
			$_SESSION["wzkladr_names"][$code] = $name;
			$_SESSION["wzkladr_sizes"][$code] = $sizes;
			$_SESSION["wzkladr_filecounter"][$code] = WzkladrRegionFileCount($sizes);

			if (!isset($moduleRegions[$code]))
			{
				$status = 1;
			}
			else
			{
				$moduleRegions[$code]["SEEN"] = true;
				$status = ($updateTime > $moduleRegions[$code]["LAST_UPDATE"]) ? 3 : 2;
			}

			$rowNumber++;
			$this->content .= $this->RegionRow($rowNumber, $code, $name, $status, array_sum($sizes));
		}
		$this->content .= "</table>\r\n";

		// Regions of the module that the release no longer has are always deleted.
		$missing = array();
		foreach ($moduleRegions as $code => $region)
		{
			if (!$region["SEEN"])
				$missing[] = array("code" => strval($code), "name" => $region["NAME"]);
		}
		if (!empty($missing))
		{
			$this->content .= "<h3>".GetMessage("WZK_STEP2_WILL_DELETE").":</h3>\r\n<p>";
			foreach ($missing as $region)
			{
				$this->content .= WzkladrHtml($region["code"])." ".WzkladrHtml($region["name"]);
				if (!WzkladrIsRegionCode($region["code"]))
				{
					// The module's own entry with a code the import cannot take.
					$this->content .= " (".GetMessage("WZK_STEP2_BAD_CODE").")<br />\r\n";
					continue;
				}
				$this->content .= "<br />".$this->ShowHiddenField("del_reg_".$region["code"], "Y")."\r\n";
				$_SESSION["wzkladr_names"][$region["code"]] = $region["name"];
			}
			$this->content .= "</p>\r\n";
		}

		if (!WzkladrHasRows(SKladrSocrbase::GetList()))
			$this->content .= "<p style=\"color: red;\">".GetMessage("WZK_STEP2_SHORTER_LIST_NOT_LOADED")."</p>\r\n";

		$this->content .= "<p>"
			.$this->ShowCheckboxField("upd_socrbase", "Y", array("id" => "upds"))
			." <label for=\"upds\">".GetMessage("WZK_STEP2_UPDATE_SHORTER_LIST")."</label><br />\r\n"
			.$this->ShowCheckboxField("upd_deleted", "Y", array("id" => "updd"))
			." <label for=\"updd\">".GetMessage("WZK_STEP2_UPDATE_DELETED_REGIONS")."</label></p>\r\n";
	}

	function OnPostForm()
	{
		$wizard = $this->GetWizard();
		if (!$wizard->IsNextButtonClick() && !$wizard->IsFinishButtonClick())
			return;

		if (!WzkladrHoldUploadLock($wizard))
		{
			$this->SetError(GetMessage("WZK_STEP1_BUSY"), "busy");
			return;
		}

		// No new run while the running one has a region between its begin and its finish.
		$region = WzkladrBegunRegion($wizard);
		if ($region !== false && WzkladrRunGoesOn($region))
		{
			$this->SetError(WzkladrBegunRegionText($region)." ".GetMessage("WZK_STEP1_UNFINISHED_GO_ON"), "unfinished");
			return;
		}

		// The post of a page shown from a list that has gone or changed since acts on nothing.
		$lines = WzkladrReadCsv($_SERVER["DOCUMENT_ROOT"].$wizard->package->path."/upload/regions.csv");
		if (!WzkladrHeaderIsSound($lines) || WzkladrDamagedRegionLine($lines, false) > 0)
		{
			WzkladrForgetChoice();
			$this->SetError(GetMessage("WZK_STEP2_ERROR_NO_LIST"), "no_list");
			return;
		}

		$names = (isset($_SESSION["wzkladr_names"]) && is_array($_SESSION["wzkladr_names"])) ? $_SESSION["wzkladr_names"] : array();
		$actions = array();
		$fileList = array();
		$fullSize = 0;
		$progressCounter = 0;
		foreach ($names as $code => $name)
		{
			$code = strval($code);
			if (!WzkladrIsRegionCode($code))
				continue;
			if ($wizard->GetVar("del_reg_".$code) == "Y")
			{
				$actions[] = array("code" => $code, "name" => $name, "action" => "delete");
				$progressCounter++;
			}
			if ($wizard->GetVar("upd_reg_".$code) == "Y")
			{
				$sizes = isset($_SESSION["wzkladr_sizes"][$code]) ? $_SESSION["wzkladr_sizes"][$code] : array(0, 0, 0, 0);
				$actions[] = array("code" => $code, "name" => $name, "action" => "update");
				$fileList[] = array("code" => $code, "name" => $name);
				$fullSize += array_sum($sizes);
				$progressCounter += 2 + ($sizes[2] != 0 ? 1 : 0) + ($sizes[3] != 0 ? 1 : 0);
			}
		}

		// A new run: the pages of the run send its id, and the scripts take no request of another.
		$_SESSION["wzkladr_run_id"] = bin2hex(random_bytes(8));
		$_SESSION["wzkladr_actions"] = $actions;
		$_SESSION["wzkladr_file_list"] = $fileList;
		$_SESSION["wzkladr_fullsize"] = $fullSize;
		$_SESSION["wzkladr_progress_counter"] = $progressCounter;
		$_SESSION["wzkladr_update_socrbase"] = ($wizard->GetVar("upd_socrbase") == "Y");
		$_SESSION["wzkladr_update_deleted"] = ($wizard->GetVar("upd_deleted") == "Y");

		foreach (WzkladrSessionKeys("progress") as $key)
			unset($_SESSION[$key]);
		// A new choice is processed from its start, and the scripts take only the
		// requests of this run (see WzkladrIsRunOfUpload).
		$uploadFolder = $_SERVER["DOCUMENT_ROOT"].$wizard->package->path."/upload/";
		@unlink($uploadFolder."progress.dat");
		$runId = $_SESSION["wzkladr_run_id"];
		if (@file_put_contents($uploadFolder."run.dat.new", $runId) !== strlen($runId) || !@rename($uploadFolder."run.dat.new", $uploadFolder."run.dat"))
		{
			// A working folder that takes no file: step 1 prepares it anew and names what fails.
			WzkladrForgetChoice();
			$this->SetError(GetMessage("WZK_STEP2_ERROR_NO_LIST"), "no_list");
			return;
		}

		if (empty($actions) && !$_SESSION["wzkladr_update_socrbase"] && !$_SESSION["wzkladr_update_deleted"])
			$this->SetError(GetMessage("WZK_STEP2_ERROR_NO_ACTIONS"), "no_actions");
	}

	function StyleBlock()
	{
		return <<<'HTML'
<style type="text/css">
label {cursor: pointer;}
table.inr {border-collapse: collapse;}
table.inr th {border: 1px solid #BDC6E0; padding: 5px; font-size: 11px; font-weight: normal; background-color: #EAEDF7;}
table.inr td {border: 1px solid #BDC6E0; padding: 5px; font-size: 11px;}
table.inr tr.evenr {background-color: #FAFAFA;}
</style>

HTML;
	}

	// Region codes are two digits, 00 to 99; a region's boxes are updr_<code> and delr_<code>.
	function ScriptBlock()
	{
		return <<<'HTML'
<script type="text/javascript">
var bCheckAllLoad = true;
var bCheckAllUpdate = true;
var bCheckAllDelete = true;

function RegionCode(number)
{
	return (number < 10 ? "0" : "") + number;
}

function UpdateBoxClick(code)
{
	var deleteBox = document.getElementById("delr_" + code);
	if (deleteBox)
		deleteBox.checked = false;
}

function DeleteBoxClick(code)
{
	var updateBox = document.getElementById("updr_" + code);
	if (updateBox)
		updateBox.checked = false;
}

// Regions not loaded yet: update box enabled, delete box disabled.
function CheckAllLoad()
{
	for (var i = 0; i < 100; i++)
	{
		var code = RegionCode(i);
		var updateBox = document.getElementById("updr_" + code);
		var deleteBox = document.getElementById("delr_" + code);
		if (updateBox && deleteBox && !updateBox.disabled && deleteBox.disabled)
			updateBox.checked = bCheckAllLoad;
	}
	bCheckAllLoad = !bCheckAllLoad;
}

// Regions that need an update: both boxes enabled.
function CheckAllUpdate()
{
	for (var i = 0; i < 100; i++)
	{
		var code = RegionCode(i);
		var updateBox = document.getElementById("updr_" + code);
		var deleteBox = document.getElementById("delr_" + code);
		if (updateBox && deleteBox && !updateBox.disabled && !deleteBox.disabled)
		{
			if (bCheckAllUpdate)
			{
				updateBox.checked = true;
				UpdateBoxClick(code);
			}
			else
			{
				updateBox.checked = false;
			}
		}
	}
	bCheckAllUpdate = !bCheckAllUpdate;
}

// Loaded regions: delete box enabled.
function CheckAllDelete()
{
	for (var i = 0; i < 100; i++)
	{
		var code = RegionCode(i);
		var deleteBox = document.getElementById("delr_" + code);
		if (deleteBox && !deleteBox.disabled)
		{
			if (bCheckAllDelete)
			{
				deleteBox.checked = true;
				DeleteBoxClick(code);
			}
			else
			{
				deleteBox.checked = false;
			}
		}
	}
	bCheckAllDelete = !bCheckAllDelete;
}
</script>

HTML;
	}

	function TableHeader()
	{
		return "<table class=\"inr\" cellspacing=\"0\">\r\n<tr>"
			."<th width=\"7%\">".GetMessage("WZK_STEP2_COLUMN1_TITLE")."</th>"
			."<th>".GetMessage("WZK_STEP2_COLUMN2_TITLE")."</th>"
			."<th width=\"18%\">".GetMessage("WZK_STEP2_COLUMN3_TITLE")."</th>"
			."<th width=\"19%\">"
				.$this->ToggleLink("CheckAllLoad", "WZK_STEP2_COLUMN4_COMMENT1", "WZK_STEP2_COLUMN4_TITLE1")
				." ".GetMessage("WZK_STEP2_COLUMN4_AND")." "
				.$this->ToggleLink("CheckAllUpdate", "WZK_STEP2_COLUMN4_COMMENT2", "WZK_STEP2_COLUMN4_TITLE2")
			."</th>"
			."<th width=\"17%\">".$this->ToggleLink("CheckAllDelete", "WZK_STEP2_COLUMN5_COMMENT", "WZK_STEP2_COLUMN5_TITLE")."</th>"
			."<th width=\"12%\">".GetMessage("WZK_STEP2_COLUMN6_TITLE")."</th>"
			."</tr>\r\n";
	}

	function ToggleLink($function, $tipKey, $textKey)
	{
		return "<a href=\"javascript:void(0)\" onclick=\"".$function."(); return false;\" title=\""
			.WzkladrHtml(GetMessage($tipKey))."\">".GetMessage($textKey)."</a>";
	}

	// Status 0 is a line of the list whose code is not two digits: both boxes disabled.
	function RegionRow($rowNumber, $code, $name, $status, $size)
	{
		$statusBlocks = array(
			0 => array("#808080", "WZK_STEP2_BAD_CODE"),
			1 => array("#808080", "WZK_STEP2_STATUS1"),
			2 => array("#2E8B2E", "WZK_STEP2_STATUS2"),
			3 => array("#D02020", "WZK_STEP2_STATUS3"),
		);
		$jsCode = CUtil::JSEscape($code);

		$updateAttributes = array("id" => "updr_".$code);
		if ($status == 2 || $status == 0)
			$updateAttributes["disabled"] = "disabled";
		else
			$updateAttributes["onclick"] = "UpdateBoxClick('".$jsCode."')";

		$deleteAttributes = array("id" => "delr_".$code);
		if ($status == 1 || $status == 0)
			$deleteAttributes["disabled"] = "disabled";
		else
			$deleteAttributes["onclick"] = "DeleteBoxClick('".$jsCode."')";

		$htmlCode = WzkladrHtml($code);
		return "<tr".($rowNumber % 2 == 0 ? " class=\"evenr\"" : "").">"
			."<td>".$htmlCode."</td>"
			."<td>".WzkladrHtml($name)."</td>"
			."<td><div style=\"background-color: ".$statusBlocks[$status][0]."; color: #FFFFFF; padding: 2px 5px;\">"
				.GetMessage($statusBlocks[$status][1])."</div></td>"
			."<td>".$this->ShowCheckboxField("upd_reg_".$code, "Y", $updateAttributes)
				." <label for=\"updr_".$htmlCode."\">".GetMessage($status <= 1 ? "WZK_STEP2_ACTION_LOAD" : "WZK_STEP2_ACTION_UPDATE")."</label></td>"
			."<td>".$this->ShowCheckboxField("del_reg_".$code, "Y", $deleteAttributes)
				." <label for=\"delr_".$htmlCode."\">".GetMessage("WZK_STEP2_ACTION_DELETE")."</label></td>"
			."<td>".GetSizeInMb($size)." ".GetMessage("WZK_MB")."</td>"
			."</tr>\r\n";
	}
}

class Step5 extends CWizardStep
{
	function InitStep()
	{
		$this->SetStepID("step2_params");
		$this->SetTitle(GetMessage("WZK_STEP5_TITLE"));
		$this->SetPrevStep("step2");
		$this->SetNextStep("step3");
		$this->SetCancelStep("cancel");

		$wizard = $this->GetWizard();
		$wizard->SetDefaultVar("step_length", 20);
	}

	function ShowStep()
	{
		// With nothing to prepare the wizard goes straight to processing.
		$nothingToPrepare = empty($_SESSION["wzkladr_file_list"])
			&& empty($_SESSION["wzkladr_update_socrbase"])
			&& empty($_SESSION["wzkladr_update_deleted"]);
		$this->SetNextStep($nothingToPrepare ? "step4" : "step3");

		$this->content .= "<p>".GetMessage("WZK_STEP5_STEP_LENGTH_TITLE").": "
			.$this->ShowInputField("text", "step_length", array("size" => "20"))."</p>\r\n"
			."<p><small>".GetMessage("WZK_STEP5_STEP_LENGTH_HINT")."</small></p>\r\n";
	}

	function OnPostForm()
	{
		$wizard = $this->GetWizard();
		if (!$wizard->IsNextButtonClick())
			return;
		$value = $wizard->GetVar("step_length");
		$value = is_scalar($value) ? trim(strval($value)) : "";
		if (intval($value) <= 0)
			$this->SetError(GetMessage("WZK_STEP5_STEP_LENGTH_ERROR"), "step_length");
		elseif (!WzkladrIsStepLength($value))
			$this->SetError(GetMessage("WZK_STEP5_STEP_LENGTH_RANGE_ERROR"), "step_length");
	}
}

class Step3 extends CWizardStep
{
	function InitStep()
	{
		$this->SetStepID("step3");
		$this->SetTitle(GetMessage("WZK_STEP3_TITLE"));
		$this->SetPrevStep("step2_params");
		$this->SetNextStep("step4");
		$this->SetCancelStep("cancel");
	}

	function ShowStep()
	{
		$wizard = $this->GetWizard();
		$path = $wizard->package->path;

		$this->content .= "<div style=\"padding: 20px;\">\r\n"
			."<div id=\"progress\" style=\"height: 20px; width: 500px;\"></div>\r\n"
			."<div id=\"wait_message\" style=\"display: none;\"></div>\r\n"
			."<div id=\"output\"></div>\r\n"
			.WzkladrErrorBlocks()
			."</div>\r\n"
			."<script type=\"text/javascript\" src=\"".WzkladrHtml($path)."/js/import.js\"></script>\r\n"
			."<script type=\"text/javascript\">\r\n"
			."var nextButtonID = '".CUtil::JSEscape($wizard->GetNextButtonID())."';\r\n"
			."var formID = '".CUtil::JSEscape($wizard->GetFormName())."';\r\n"
			."var ajaxMessages = {'wait': ' '};\r\n"
			."var obImageCache = new Image();\r\n"
			."obImageCache.src = '".CUtil::JSEscape($path)."/images/loading.gif';\r\n"
			."var LANG = '".CUtil::JSEscape(LANGUAGE_ID)."';\r\n"
			."var path = '".CUtil::JSEscape($path)."';\r\n"
			.WzkladrRequestVariables()
			."if (window.addEventListener)\r\n"
			."\twindow.addEventListener('load', function() { DisableButton(); Run(); }, false);\r\n"
			."else if (window.attachEvent)\r\n"
			."\twindow.attachEvent('onload', function() { DisableButton(); Run(); });\r\n"
			."</script>\r\n";
	}
}

class Step4 extends CWizardStep
{
	function InitStep()
	{
		$this->SetStepID("step4");
		$this->SetTitle(GetMessage("WZK_STEP4_TITLE"));
		$this->SetNextStep("final");
		// The way out of an error the administrator cannot mend here (a prepared
		// file gone after its region was begun): step 1 then names the region.
		$this->SetCancelStep("cancel");
	}

	function ShowStep()
	{
		$wizard = $this->GetWizard();
		$path = $wizard->package->path;

		$this->content .= "<div style=\"padding: 20px;\">\r\n"
			."<div id=\"progress\" style=\"height: 20px; width: 500px;\"></div>\r\n"
			."<div id=\"wait_message\" style=\"display: none;\"></div>\r\n"
			."<div id=\"output\"><br /></div>\r\n"
			.WzkladrErrorBlocks()
			."</div>\r\n"
			."<script type=\"text/javascript\" src=\"".WzkladrHtml($path)."/js/import.js\"></script>\r\n"
			."<script type=\"text/javascript\">\r\n"
			."var nextButtonID = '".CUtil::JSEscape($wizard->GetNextButtonID())."';\r\n"
			."var formID = '".CUtil::JSEscape($wizard->GetFormName())."';\r\n"
			."var ajaxMessages = {'wait': ' '};\r\n"
			."var LANG = '".CUtil::JSEscape(LANGUAGE_ID)."';\r\n"
			."var path = '".CUtil::JSEscape($path)."';\r\n"
			."var step_length = '".WzkladrStepLength($wizard->GetVar("step_length"))."';\r\n"
			.WzkladrRequestVariables()
			."if (window.addEventListener)\r\n"
			."\twindow.addEventListener('load', function() { Import(); DisableButton(); }, false);\r\n"
			."else if (window.attachEvent)\r\n"
			."\twindow.attachEvent('onload', function() { Import(); DisableButton(); });\r\n"
			."</script>\r\n";
	}
}

class FinalStep extends CWizardStep
{
	function InitStep()
	{
		$this->SetStepID("final");
		$this->SetTitle(GetMessage("WZK_FINALSTEP_TITLE"));
		$this->SetCancelStep("final");
		$this->SetCancelCaption(GetMessage("WZK_FINALSTEP_BUTTONTITLE"));
	}

	function ShowStep()
	{
		CModule::IncludeModule("zelvo.kladr");
		require_once($_SERVER["DOCUMENT_ROOT"]."/bitrix/modules/zelvo.kladr/general/kladrupdate.php");

		$dataSize = SKladrUpdate::GetModuleTablesSize();
		$releaseCount = isset($_SESSION["wzkladr_final_regions_count"]) ? intval($_SESSION["wzkladr_final_regions_count"]) : 0;
		$updateTime = isset($_SESSION["wzkladr_import_update_time"]) ? intval($_SESSION["wzkladr_import_update_time"]) : 0;

		$loadedCount = 0;
		$outdatedCount = 0;
		foreach (WzkladrRows(SKladrEntry::GetList()) as $row)
		{
			$loadedCount++;
			if (intval($row["LAST_UPDATE"]) < $updateTime)
				$outdatedCount++;
		}

		$this->content .= "<h3>".GetMessage("WZK_FINALSTEP_STATISTICS_TITLE")."</h3>\r\n<p>"
			.GetMessage("WZK_FINALSTEP_REGIONS_LOADED").": ".$loadedCount." ".GetMessage("WZK_FINALSTEP_FROM")." ".$releaseCount."<br />\r\n"
			.GetMessage("WZK_FINALSTEP_REGIONS_NEED_TO_UPDATE").": ".$outdatedCount."<br />\r\n"
			.GetMessage("WZK_FINALSTEP_DB_SIZE").": ".GetSizeInMb($dataSize)." ".GetMessage("WZK_MB")."</p>\r\n";

		// The region names, sizes and file counts stay for another run of the wizard.
		foreach (array_merge(array("wzkladr_final_regions_count"), WzkladrSessionKeys("choice")) as $key)
			unset($_SESSION[$key]);
	}
}

class CancelStep extends CWizardStep
{
	function InitStep()
	{
		$this->SetStepID("cancel");
		$this->SetTitle(GetMessage("WZK_CANCELSTEP_TITLE"));
		$this->SetCancelStep("cancel");
		$this->SetCancelCaption(GetMessage("WZK_CANCELSTEP_BUTTONTITLE"));
	}

	function ShowStep()
	{
		WzkladrForgetChoice();
		$this->content = GetMessage("WZK_CANCELSTEP_CONTENT");
	}
}
?>