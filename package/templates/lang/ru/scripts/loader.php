<?
$MESS['WZK_LOADER_ERROR_ACCESS_DENIED'] = 'Ошибка! Нет доступа.';
$MESS['WZK_LOADER_ERROR_REQUEST'] = 'Ошибка: запрос не от работающего мастера. Ничего не изменено.';
$MESS['WZK_LOADER_ERROR_UNFINISHED'] = 'Ошибка: запрос не от работающего мастера, он ничего не изменил. Загрузка региона начата, но не закончена; запустите мастер снова, он назовет регион и предложит закончить загрузку. Регион:';
$MESS['WZK_LOADER_LOADING_REGIONS'] = 'Подготовка файлов регионов...';
$MESS['WZK_LOADER_LOADING_SOCRBASE'] = 'Подготовка списка полных наименований типов объектов...';
$MESS['WZK_LOADER_LOADING_DELETED'] = 'Подготовка списка устаревших названий регионов...';
$MESS['WZK_LOADER_LOADING_REGION'] = 'регион';
$MESS['WZK_LOADER_LOADING_FILE'] = 'файл';
$MESS['WZK_LOADER_LOADING_FROM'] = 'из';
$MESS['WZK_LOADER_BYTES'] = 'байт';
$MESS['WZK_LOADER_ALL_LOADED'] = 'Все файлы подготовлены.';
$MESS['WZK_LOADER_FILE_ERROR'] = 'Не удалось найти файл';
$MESS['WZK_LOADER_PREPARE_ERROR'] = 'Не удалось подготовить файл';
$MESS['WZK_LOADER_DONE'] = 'Готово';
?>