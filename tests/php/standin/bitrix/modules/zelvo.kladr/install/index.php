<?php
// Stand-in for the address classifier module's installer; the version comes
// from the stand-in site's settings.
require_once($_SERVER["DOCUMENT_ROOT"] . "/bitrix/standin/state.php");

class zelvo_kladr
{
    public $MODULE_ID = "zelvo.kladr";
    public $MODULE_VERSION;

    public function __construct()
    {
        $site = StandinSiteConfig();
        $this->MODULE_VERSION = $site["module_version"];
    }
}
