<?php
// Stand-in: the start of every page of the CMS.
if (!defined("B_PROLOG_INCLUDED")) {
    require_once($_SERVER["DOCUMENT_ROOT"] . "/bitrix/standin/cms.php");
}
