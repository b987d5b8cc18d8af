<?
if(!defined("B_PROLOG_INCLUDED") || B_PROLOG_INCLUDED!==true) die();

// The CMS loads lang/<language id> by itself; the Russian texts come in the site's charset.
if (LANGUAGE_ID == "ru")
	__IncludeLang(dirname(__FILE__)."/lang/ru-".strtolower(LANG_CHARSET)."/".basename(__FILE__));

$arWizardDescription = array(
	"NAME" => GetMessage("WZK_DESCR_TITLE"),
	"DESCRIPTION" => GetMessage("WZK_DESCR_DESCRIPTION"),
	"ICON" => "",
	"COPYRIGHT" => GetMessage("WZK_DESCR_COPY"),
	"VERSION" => "1.0.1",
	"STEPS" => array("Step1", "Step2", "Step5", "Step3", "Step4", "FinalStep", "CancelStep"),
);
?>