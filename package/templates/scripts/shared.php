<?
// The code that the wizard's scripts share. The program puts it into wizard.php,
// scripts/loader.php and scripts/import.php in place of their comment line that
// names KLADR_SHARED_PHP between two #, when it embeds the templates, so that
// every installed script stands on its own.

// The kinds of a region's data files, in the order of their sizes in the region
// list: the name in "region_XX_<name>.csv", the table the records come from, and
// whether the file exists when the region has no such records. The program's
// table of data files says the same (a test compares them).
function WzkladrRegionFileKinds()
{
	return array(
		array("kladr", "KLADR", true),
		array("street", "STREET", true),
		array("doma", "DOMA", false),
		array("altnames", "ALTNAMES", false),
	);
}

// The wizard's keys in the session, by group: "loader" and "import" say where
// preparation and processing stand ("import" in the order of a line of
// upload/progress.dat), "progress" is both, and "choice" is all that step 2's
// choice leaves, which Cancel, the final page and a new start forget. The
// region names, sizes and file counts stay for another run.
function WzkladrSessionKeys($group)
{
	$loader = array("wzkladr_loader_action_index", "wzkladr_loader_file_index", "wzkladr_loader_loaded_size");
	$import = array("wzkladr_import_action_index", "wzkladr_import_file_index", "wzkladr_import_pos",
		"wzkladr_import_progress", "wzkladr_import_started_action");
	$choice = array("wzkladr_actions", "wzkladr_file_list", "wzkladr_fullsize", "wzkladr_progress_counter",
		"wzkladr_update_socrbase", "wzkladr_update_deleted", "wzkladr_import_update_time", "wzkladr_run_id");
	switch ($group)
	{
		case "loader": return $loader;
		case "import": return $import;
		case "progress": return array_merge($loader, $import);
		case "choice": return array_merge($choice, $loader, $import);
	}
	return array();
}

// The language of a script's messages: "en", or the Russian ones in the site's
// charset.
function WzkladrScriptLanguage()
{
	$lang = isset($_REQUEST["lang"]) ? $_REQUEST["lang"] : "";
	if (!is_string($lang) || !preg_match("/^[A-Za-z0-9_]{2}\$/D", $lang))
		return "en";
	if ($lang == "ru")
		return "ru-".strtolower(LANG_CHARSET);
	return $lang;
}

// Only the wizard's own page makes a script act: a posted request with the
// CMS's session token, while the choice of step 2 stands (Cancel, the final page
// and a new start of the wizard remove it), of the run that step 2's post made
// (RUN_ID; a page left open while a new run was started acts on nothing).
// Anything else changes nothing.
function WzkladrIsWizardRequest()
{
	return isset($_SERVER["REQUEST_METHOD"]) && $_SERVER["REQUEST_METHOD"] === "POST" && check_bitrix_sessid()
		&& isset($_SESSION["wzkladr_actions"]) && is_array($_SESSION["wzkladr_actions"])
		&& isset($_REQUEST["RUN_ID"], $_SESSION["wzkladr_run_id"]) && is_string($_REQUEST["RUN_ID"]) && is_string($_SESSION["wzkladr_run_id"])
		&& $_SESSION["wzkladr_run_id"] !== "" && $_REQUEST["RUN_ID"] === $_SESSION["wzkladr_run_id"];
}

// Whether the request is of the run that step 2's post made last, as it keeps it
// in "upload/run.dat" while holding the folder's lock. A request reads the session
// at its start; where the session store does not lock, a new run may have been
// made since, while the request waited for the lock, and the session's copy it
// holds is then stale. Asked once the request holds the lock.
function WzkladrIsRunOfUpload($uploadFolder)
{
	$run = is_file($uploadFolder."run.dat") ? @file_get_contents($uploadFolder."run.dat") : false;
	return is_string($run) && $run !== "" && isset($_REQUEST["RUN_ID"]) && is_string($_REQUEST["RUN_ID"]) && $_REQUEST["RUN_ID"] === $run;
}

// The region that a run has begun (StartUpdate) and not finished (FinishUpdate):
// "upload/unfinished.dat" holds its code, name and run from just before its
// begin until it is finished, so that it outlives the session's choice (Cancel,
// a new start in another tab). array("code", "name", "run") or false.
function WzkladrUnfinishedRegion($uploadFolder)
{
	$bytes = is_file($uploadFolder."unfinished.dat") ? @file_get_contents($uploadFolder."unfinished.dat") : false;
	$region = is_string($bytes) ? @unserialize($bytes, array("allowed_classes" => false)) : false;
	if (!is_array($region) || !isset($region["code"], $region["name"], $region["run"]) || !preg_match("/^[0-9]{2}\$/D", strval($region["code"])))
		return false;
	return $region;
}

// The refusal of a request that does not come from the running wizard: it names
// the region left unfinished, if there is one, since the module holds part of it.
function WzkladrRefusalText($uploadFolder, $refusal, $unfinishedRefusal)
{
	$region = WzkladrUnfinishedRegion($uploadFolder);
	if ($region === false)
		return $refusal;
	return $unfinishedRefusal." ".WzkladrEscape($region["code"]." ".$region["name"]);
}

// Takes the exclusive lock of the folder "upload" for the rest of the request
// (the system lets it go when the process ends, also when it is killed). Returns
// the locked handle, false when another request holds the lock for more than
// about three seconds, null when the folder cannot be opened. Where a folder
// cannot be opened as a file, a lock file in it stands in for it.
function WzkladrLockUpload($uploadFolder)
{
	$handle = is_dir($uploadFolder) ? @fopen($uploadFolder, "r") : false;
	if ($handle === false && is_dir($uploadFolder))
		$handle = @fopen($uploadFolder."wizard.lock", "c");
	if ($handle === false)
		return null;
	for ($attempt = 0; $attempt < 30; $attempt++)
	{
		if (flock($handle, LOCK_EX | LOCK_NB))
			return $handle;
		usleep(100000);
	}
	fclose($handle);
	return false;
}

// The session's token as it is now, first in every answer: the page sends it with
// the requests that follow (a CMS may renew the session during a long run).
function WzkladrTokenScript()
{
	return WzkladrScript("WzkladrSetToken('".CUtil::JSEscape(bitrix_sessid_get())."');");
}

function WzkladrScript($code)
{
	return "<script type=\"text/javascript\">".$code."</script>";
}

// Escapes a text for the page. (Not named like the helper of wizard.php, which
// the CMS may have loaded into the same request.)
function WzkladrEscape($text)
{
	return str_replace(
		array("&", "<", ">", "\"", "'"),
		array("&amp;", "&lt;", "&gt;", "&quot;", "&#039;"),
		strval($text)
	);
}

// A region's data file by index; false unless the code is exactly two digits,
// so that nothing else ever reaches a file path.
function WzkladrRegionFileName($code, $fileIndex)
{
	$kinds = WzkladrRegionFileKinds();
	if (!preg_match("/^[0-9]{2}\$/D", strval($code)) || !isset($kinds[$fileIndex]))
		return false;
	return "region_".$code."_".$kinds[$fileIndex][0].".csv";
}

// Whether the region has the file of that index: one of the kinds that always
// exist, or one the region list gives a size for.
function WzkladrRegionHasFile($sizes, $fileIndex)
{
	$kinds = WzkladrRegionFileKinds();
	return $kinds[$fileIndex][2] || $sizes[$fileIndex] > 0;
}

// How many files the region has.
function WzkladrRegionFileCount($sizes)
{
	$count = 0;
	for ($i = 0; $i < count(WzkladrRegionFileKinds()); $i++)
	{
		if (WzkladrRegionHasFile($sizes, $i))
			$count++;
	}
	return $count;
}

// The index of the region's file after $fileIndex, past those it does not have;
// the count of kinds after its last file.
function WzkladrNextFileIndex($sizes, $fileIndex)
{
	$count = count(WzkladrRegionFileKinds());
	for ($fileIndex++; $fileIndex < $count && !WzkladrRegionHasFile($sizes, $fileIndex); $fileIndex++)
		;
	return $fileIndex;
}

// The file's number among the files the region has (a region without a doma
// file has its altnames file as number 3 of 3).
function WzkladrFileNumber($sizes, $fileIndex)
{
	$number = 1;
	for ($i = 0; $i < $fileIndex; $i++)
	{
		if (WzkladrRegionHasFile($sizes, $i))
			$number++;
	}
	return $number;
}

// The sizes of the region's files as the region list gives them.
function WzkladrFileSizes($code)
{
	$code = strval($code);
	$sizes = isset($_SESSION["wzkladr_sizes"][$code]) ? $_SESSION["wzkladr_sizes"][$code] : array();
	$result = array();
	for ($i = 0; $i < count(WzkladrRegionFileKinds()); $i++)
		$result[$i] = isset($sizes[$i]) ? intval($sizes[$i]) : 0;
	return $result;
}

// The mark that ends every complete answer; the page treats an answer without it
// as failed.
function WzkladrEndAnswer()
{
	$GLOBALS["wzkladrAnswerEnded"] = true;
	echo "<!--wzkladr-answer-end-->";
}

// A PHP error that ends the request still gives the page an answer it can show,
// with the button that tries again: $errorScript($stage, $text) makes its script.
function WzkladrCatchFatalErrors($stage, $errorScript)
{
	$GLOBALS["wzkladrAnswerEnded"] = false;
	register_shutdown_function(function () use ($stage, $errorScript) {
		if (!empty($GLOBALS["wzkladrAnswerEnded"]))
			return;
		$error = error_get_last();
		if (!headers_sent())
			http_response_code(200);
		$text = is_array($error) ? $error["message"] : "";
		echo $errorScript($stage, $text);
		WzkladrEndAnswer();
	});
}
?>