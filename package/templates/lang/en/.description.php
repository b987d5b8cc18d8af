<?
$MESS ['WZK_DESCR_TITLE'] = "KLADR Update";
$MESS ['WZK_DESCR_DESCRIPTION'] = "KLADR database load and update Wizard for date #KLADR_DATE_OF_UPDATE_FORMATED#";
$MESS ['WZK_DESCR_COPY'] = "#KLADR_MAKER_SITE_NAME#";
$MESS ['WZK_STEP1_TITLE'] = "KLADR Update Wizard";
?>