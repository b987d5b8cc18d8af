<?
$wizardName = "#KLADR_WIZARD_IDENTIFIER#";
?>