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
