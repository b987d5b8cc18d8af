<?
$MESS ['WZK_IMPORT_ERROR_ACCESS_DENIED'] = "Error: access denied!";
$MESS ['WZK_IMPORT_ERROR_REQUEST'] = "Error: the request does not come from the running wizard. Nothing has been changed.";
$MESS ['WZK_IMPORT_ERROR_UNFINISHED'] = "Error: the request does not come from the running wizard and changed nothing. The load of a region was begun and not finished; start the wizard again, it names the region and offers to finish the load. Region:";
$MESS ['WZK_IMPORT_PREPARE_REGIONS'] = "Prepare data for regions update...";
$MESS ['WZK_IMPORT_DO_REGIONS_ACTIONS'] = "Making actions with regions...";
$MESS ['WZK_IMPORT_INSTALLING_SOCRBASE'] = "Updating full object type names list...";
$MESS ['WZK_IMPORT_INSTALLING_DELETED'] = "Updating old regions names list...";
$MESS ['WZK_IMPORT_DONE'] = "Done";
$MESS ['WZK_IMPORT_ALL_DONE'] = "All done.";
$MESS ['WZK_IMPORT_INSTALLING_REGION'] = "Updating region";
$MESS ['WZK_IMPORT_DELETING_REGION'] = "Deleting region";
$MESS ['WZK_IMPORT_ACTION'] = "Action";
$MESS ['WZK_IMPORT_FROM'] = "from";
$MESS ['WZK_IMPORT_TOTAL'] = "total";
$MESS ['WZK_IMPORT_FILE_ERROR'] = "Could not find prepared file";
$MESS ['WZK_IMPORT_ERROR'] = "Error while processing:";
?>