<?
$MESS['WZK_LOADER_ERROR_ACCESS_DENIED'] = 'Error: access denied!';
$MESS['WZK_LOADER_ERROR_REQUEST'] = 'Error: the request does not come from the running wizard. Nothing has been changed.';
$MESS['WZK_LOADER_ERROR_UNFINISHED'] = 'Error: the request does not come from the running wizard and changed nothing. The load of a region was begun and not finished; start the wizard again, it names the region and offers to finish the load. Region:';
$MESS['WZK_LOADER_LOADING_REGIONS'] = 'Preparing regions files...';
$MESS['WZK_LOADER_LOADING_SOCRBASE'] = 'Preparing full object type names list...';
$MESS['WZK_LOADER_LOADING_DELETED'] = 'Preparing old regions names list...';
$MESS['WZK_LOADER_LOADING_REGION'] = 'region';
$MESS['WZK_LOADER_LOADING_FILE'] = 'file';
$MESS['WZK_LOADER_LOADING_FROM'] = 'from';
$MESS['WZK_LOADER_BYTES'] = 'bytes';
$MESS['WZK_LOADER_ALL_LOADED'] = 'All files has been prepared successfully.';
$MESS['WZK_LOADER_FILE_ERROR'] = 'Could not find file';
$MESS['WZK_LOADER_PREPARE_ERROR'] = 'Could not prepare file';
$MESS['WZK_LOADER_DONE'] = 'Done';
?>