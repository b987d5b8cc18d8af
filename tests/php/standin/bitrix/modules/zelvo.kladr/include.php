<?php
// Stand-in for the address classifier module: its classes, loaded by CModule::IncludeModule.
require_once(__DIR__ . "/general/kladrupdate.php");

// A list handed out by the module: an array, or a result to Fetch row by row.
function StandinModuleList($rows)
{
    $site = StandinSiteConfig();
    return ($site["module_list_style"] == "result") ? new StandinDbResult($rows) : $rows;
}

class StandinDbResult
{
    private $rows;

    public function __construct($rows)
    {
        $this->rows = array_values($rows);
    }

    public function Fetch()
    {
        return $this->rows ? array_shift($this->rows) : false;
    }
}

class SKladrEntry
{
    // The loaded regions, each with CODE, NAME, SOCR and LAST_UPDATE.
    public static function GetList()
    {
        $store = StandinModuleStore();
        return StandinModuleList($store["regions"]);
    }
}

class SKladrSocrbase
{
    public static function GetList()
    {
        $store = StandinModuleStore();
        return StandinModuleList($store["socrbase"]);
    }
}
