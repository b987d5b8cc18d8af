<?

$MESS ['WZK_MB'] = "Mb";

$MESS ['WZK_STEP1_TITLE'] = "KLADR database load and update Wizard";
$MESS ['WZK_STEP1_CONTENT'] = "Welcome to KLADR database load and update Wizard! This wizard will help you load and update database of Address classifier module<br /><br />Click \"Next\" to choose update options. <br /><br /> Date of update: #KLADR_DATE_OF_UPDATE_FORMATED#";
$MESS ['WZK_STEP1_ERROR1'] = "Error: address classifier module not installed.";
$MESS ['WZK_STEP1_ERROR2'] = "Error: cannot load regions list file.";
$MESS ['WZK_STEP1_ERROR3'] = "Error: server not responding or wrong regions list file format.";
$MESS ['WZK_STEP1_ERROR5'] = "Error: the regions list file is damaged or cut short at line";
$MESS ['WZK_STEP1_UNFINISHED'] = "The load of a region was begun and not finished:";
$MESS ['WZK_STEP1_UNFINISHED_GO_ON'] = "Press \"Next\" to finish it: the wizard goes on with the first record the module has not taken.";
$MESS ['WZK_STEP1_BUSY'] = "Another request of the wizard is working with its files (in another tab or window). Wait until it ends, then press \"Next\" again.";
$MESS ['WZK_STEP1_UNFINISHED_AGAIN'] = "The run of the wizard that began it was interrupted: choose this region on the next step to load it again.";
$MESS ['WZK_STEP1_ERROR_CONTENT'] = "Press \"Next\" for next try, or \"Cancel\" to exit from wizard.";

$MESS ['WZK_STEP2_TITLE'] = "Select actions";
$MESS ['WZK_STEP2_COLUMN1_TITLE'] = "Code";
$MESS ['WZK_STEP2_COLUMN2_TITLE'] = "Name";
$MESS ['WZK_STEP2_COLUMN3_TITLE'] = "Status";
$MESS ['WZK_STEP2_COLUMN4_TITLE1'] = "Load";
$MESS ['WZK_STEP2_COLUMN4_COMMENT1'] = "Check/uncheck for load all not loaded regions";
$MESS ['WZK_STEP2_COLUMN4_AND'] = "and";
$MESS ['WZK_STEP2_COLUMN4_TITLE2'] = "update";
$MESS ['WZK_STEP2_COLUMN4_COMMENT2'] = "Check/uncheck for update all need to update regions";
$MESS ['WZK_STEP2_COLUMN5_TITLE'] = "Delete";
$MESS ['WZK_STEP2_COLUMN5_COMMENT'] = "Check/uncheck all for delete";
$MESS ['WZK_STEP2_COLUMN6_TITLE'] = "Size";
$MESS ['WZK_STEP2_STATUS1'] = "Not loaded";
$MESS ['WZK_STEP2_STATUS2'] = "Loaded";
$MESS ['WZK_STEP2_STATUS3'] = "Need to update";
$MESS ['WZK_STEP2_ACTION_LOAD'] = "Load";
$MESS ['WZK_STEP2_ACTION_UPDATE'] = "Update";
$MESS ['WZK_STEP2_ACTION_DELETE'] = "Delete";
$MESS ['WZK_STEP2_WILL_DELETE'] = "Following regions are not exists in update and will be deleted";
$MESS ['WZK_STEP2_SHORTER_LIST_NOT_LOADED'] = "Warning! Full object type names list not loaded";
$MESS ['WZK_STEP2_UPDATE_SHORTER_LIST'] = "Update full object type names list";
$MESS ['WZK_STEP2_UPDATE_DELETED_REGIONS'] = "Update old regions names list";
$MESS ['WZK_STEP2_ERROR_NO_ACTIONS'] = "Error: actions not selected.";
$MESS ['WZK_STEP2_ERROR_NO_LIST'] = "Error: the regions list prepared by the first step cannot be read. Go back to the first step.";
$MESS ['WZK_STEP2_BAD_CODE'] = "Wrong region code";

$MESS ['WZK_STEP5_TITLE'] = "Parameters";
$MESS ['WZK_STEP5_STEP_LENGTH_TITLE'] = "Step duration (sec)";
$MESS ['WZK_STEP5_STEP_LENGTH_HINT'] = "Specify here the desired duration of one processing step. Change this parameter if only you are completely sure that the page will execute within the specified period.";
$MESS ['WZK_STEP5_STEP_LENGTH_ERROR'] = "The step duration must not be null.";
$MESS ['WZK_STEP5_STEP_LENGTH_RANGE_ERROR'] = "Step duration (sec): a whole number of seconds from 1 to 3600.";

$MESS ['WZK_STEP3_TITLE'] = "Preparing source files.";
$MESS ['WZK_STEP3_LOADING'] = "Preparing";
$MESS ['WZK_STEP3_ERROR_TRY'] = "Try again";
$MESS ['WZK_STEP3_ERROR_ANSWER'] = "Error: the server's answer is broken:";
$MESS ['WZK_STEP3_ERROR_CONNECTION'] = "Error: the connection to the server was broken before its answer came. What is done is kept: try again.";
$MESS ['WZK_STEP3_ERROR_TIMEOUT'] = "Error: the server did not answer within the time allowed (sec):";

$MESS ['WZK_STEP4_TITLE'] = "Processing data";

$MESS ['WZK_FINALSTEP_TITLE'] = "The wizard has finished";
$MESS ['WZK_FINALSTEP_BUTTONTITLE'] = "Finish";
$MESS ['WZK_FINALSTEP_STATISTICS_TITLE'] = "Module database statistics";
$MESS ['WZK_FINALSTEP_REGIONS_LOADED'] = "Regions loaded";
$MESS ['WZK_FINALSTEP_FROM'] = "from";
$MESS ['WZK_FINALSTEP_REGIONS_NEED_TO_UPDATE'] = "Loaded regions, need to update";
$MESS ['WZK_FINALSTEP_DB_SIZE'] = "Full module data size";

$MESS ['WZK_CANCELSTEP_TITLE'] = "The wizard has been interrupted";
$MESS ['WZK_CANCELSTEP_BUTTONTITLE'] = "Close";
$MESS ['WZK_CANCELSTEP_CONTENT'] = "The wizard has been interrupted. No data has been changed.";
?>