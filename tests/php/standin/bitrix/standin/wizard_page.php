<?php
// The page that shows the wizard, as the CMS's wizard page does.
//   GET  ?wizard=<identifier>&restart=1   the first step
//   POST wizard=<identifier>, the pressed button's name, the form's fields
require_once($_SERVER["DOCUMENT_ROOT"] . "/bitrix/modules/main/include/prolog_before.php");
require_once($_SERVER["DOCUMENT_ROOT"] . "/bitrix/modules/main/classes/general/wizard.php");

$standinWizard = new CWizard(isset($_REQUEST["wizard"]) ? strval($_REQUEST["wizard"]) : "");
$standinButton = null;
foreach (CWizard::BUTTONS as $standinName => $standinId) {
    if (isset($_POST[$standinId])) {
        $standinButton = $standinName;
    }
}
echo $standinWizard->Run(!empty($_REQUEST["restart"]), $standinButton, $_POST);

require($_SERVER["DOCUMENT_ROOT"] . "/bitrix/modules/main/include/epilog_after.php");
