<?php
// Stand-in for the address classifier module's update class. Every call is
// recorded (log "module_calls" of the state folder) and applied to the module's
// data (state "module"), so that the wizard's later pages see the result.
require_once($_SERVER["DOCUMENT_ROOT"] . "/bitrix/standin/state.php");

function StandinModuleStore()
{
    $store = StandinReadValue("module", array());
    return array_merge(array("regions" => array(), "socrbase" => array(), "deleted_regions" => array(), "tables_size" => 0), $store);
}

function StandinSaveModuleStore($store)
{
    StandinWriteValue("module", $store);
}

class SKladrUpdate
{
    public static function StartUpdate($code)
    {
        StandinRecord("module_calls", array("StartUpdate", $code));
    }

    public static function AddEntry($code, $fileIndex, $fields)
    {
        self::PauseWhereConfigured($code, $fileIndex);
        self::FailWhereConfigured($code, $fileIndex);
        StandinRecord("module_calls", array("AddEntry", $code, $fileIndex, $fields));
        // The time limit the import works under, for the tests of its portions.
        StandinRecord("time_limits", ini_get("max_execution_time"));
        $site = StandinSiteConfig();
        if ($site["add_entry_delay_ms"] > 0) {
            usleep(intval($site["add_entry_delay_ms"] * 1000));
        }
    }

    // The region is loaded from its line of the region list, with the release's update time.
    public static function FinishUpdate($code, $regionLine, $updateTime)
    {
        StandinRecord("module_calls", array("FinishUpdate", $code, $regionLine, $updateTime));
        $store = StandinModuleStore();
        $store["regions"] = self::WithoutRegion($store["regions"], $code);
        $store["regions"][] = array(
            "CODE" => isset($regionLine[3]) ? $regionLine[3] : $code,
            "NAME" => isset($regionLine[1]) ? $regionLine[1] : "",
            "SOCR" => isset($regionLine[2]) ? $regionLine[2] : "",
            "LAST_UPDATE" => $updateTime,
        );
        usort($store["regions"], function ($a, $b) {
            return strcmp($a["CODE"], $b["CODE"]);
        });
        StandinSaveModuleStore($store);
    }

    public static function DeleteRegion($code)
    {
        StandinRecord("module_calls", array("DeleteRegion", $code));
        $store = StandinModuleStore();
        $store["regions"] = self::WithoutRegion($store["regions"], $code);
        StandinSaveModuleStore($store);
    }

    public static function CleanSocrbase()
    {
        StandinRecord("module_calls", array("CleanSocrbase"));
        $store = StandinModuleStore();
        $store["socrbase"] = array();
        StandinSaveModuleStore($store);
    }

    public static function AddSocrbaseEntry($fields)
    {
        StandinRecord("module_calls", array("AddSocrbaseEntry", $fields));
        $store = StandinModuleStore();
        $store["socrbase"][] = $fields;
        StandinSaveModuleStore($store);
    }

    public static function StartUpdateDeletedRegions()
    {
        StandinRecord("module_calls", array("StartUpdateDeletedRegions"));
        $store = StandinModuleStore();
        $store["deleted_regions"] = array();
        StandinSaveModuleStore($store);
    }

    public static function AddDeletedRegionEntry($fields, $updateTime)
    {
        StandinRecord("module_calls", array("AddDeletedRegionEntry", $fields, $updateTime));
        $store = StandinModuleStore();
        $store["deleted_regions"][] = array($fields, $updateTime);
        StandinSaveModuleStore($store);
    }

    public static function FinishUpdateDeletedRegions()
    {
        StandinRecord("module_calls", array("FinishUpdateDeletedRegions"));
    }

    public static function GetModuleTablesSize()
    {
        $store = StandinModuleStore();
        return $store["tables_size"];
    }

    // The configured failure of the module (site setting "add_entry_failure"): it
    // happens once, on the N-th record of the file, before the record is taken.
    private static function FailWhereConfigured($code, $fileIndex)
    {
        $site = StandinSiteConfig();
        if ($site["add_entry_failure"] === "") {
            return;
        }
        list($failCode, $failFile, $failAt) = explode(":", $site["add_entry_failure"]);
        if ($failCode !== strval($code) || intval($failFile) !== intval($fileIndex)) {
            return;
        }
        $seen = StandinReadValue("add_entry_count", 0) + 1;
        StandinWriteValue("add_entry_count", $seen);
        if ($seen != intval($failAt)) {
            return;
        }
        if ($site["add_entry_failure_kind"] == "error") {
            // Ends the request as a fatal PHP error does.
            trigger_error("the module stand-in fails on record $seen", E_USER_ERROR);
        }
        throw new RuntimeException("the module stand-in fails on record $seen");
    }

    // The configured pause (site setting "add_entry_pause"): the request stays
    // inside the module, as a long call does, until the test lets it go on or
    // kills it. The test waits for state/paused.flag, not for a time.
    private static function PauseWhereConfigured($code, $fileIndex)
    {
        $site = StandinSiteConfig();
        if ($site["add_entry_pause"] === "") {
            return;
        }
        list($pauseCode, $pauseFile, $pauseAt) = explode(":", $site["add_entry_pause"]);
        if ($pauseCode !== strval($code) || intval($pauseFile) !== intval($fileIndex)) {
            return;
        }
        $seen = StandinReadValue("add_entry_pause_count", 0) + 1;
        StandinWriteValue("add_entry_pause_count", $seen);
        if ($seen != intval($pauseAt)) {
            return;
        }
        file_put_contents(StandinStateDir() . "/paused.flag", strval(getmypid()));
        while (!is_file(StandinStateDir() . "/resume.flag")) {
            usleep(20000);
        }
    }

    private static function WithoutRegion($regions, $code)
    {
        $kept = array();
        foreach ($regions as $region) {
            if (strncmp($region["CODE"], strval($code), 2) != 0) {
                $kept[] = $region;
            }
        }
        return $kept;
    }
}
