<?
$MESS ['WZK_DESCR_TITLE'] = "Обновление КЛАДР";
$MESS ['WZK_DESCR_DESCRIPTION'] = "Мастер загрузки и обновления базы данных КЛАДР на дату #KLADR_DATE_OF_UPDATE_FORMATED#";
$MESS ['WZK_DESCR_COPY'] = "#KLADR_MAKER_SITE_NAME#";
$MESS ['WZK_STEP1_TITLE'] = "Обновление КЛАДР";
?>