<?
$MESS ['WZK_IMPORT_ERROR_ACCESS_DENIED'] = "Ошибка! Нет доступа.";
$MESS ['WZK_IMPORT_ERROR_REQUEST'] = "Ошибка: запрос не от работающего мастера. Ничего не изменено.";
$MESS ['WZK_IMPORT_ERROR_UNFINISHED'] = "Ошибка: запрос не от работающего мастера, он ничего не изменил. Загрузка региона начата, но не закончена; запустите мастер снова, он назовет регион и предложит закончить загрузку. Регион:";
$MESS ['WZK_IMPORT_PREPARE_REGIONS'] = "Подготовка данных для обновления регионов...";
$MESS ['WZK_IMPORT_DO_REGIONS_ACTIONS'] = "Выполнение действий над регионами...";
$MESS ['WZK_IMPORT_INSTALLING_SOCRBASE'] = "Обновление списка полных наименований типов объектов...";
$MESS ['WZK_IMPORT_INSTALLING_DELETED'] = "Обновление списка устаревших названий регионов...";
$MESS ['WZK_IMPORT_DONE'] = "Готово";
$MESS ['WZK_IMPORT_ALL_DONE'] = "Все действия выполнены.";
$MESS ['WZK_IMPORT_INSTALLING_REGION'] = "Обновление региона";
$MESS ['WZK_IMPORT_DELETING_REGION'] = "Удаление региона";
$MESS ['WZK_IMPORT_ACTION'] = "Действие";
$MESS ['WZK_IMPORT_FROM'] = "из";
$MESS ['WZK_IMPORT_TOTAL'] = "всего";
$MESS ['WZK_IMPORT_FILE_ERROR'] = "Не удалось найти подготовленный файл";
$MESS ['WZK_IMPORT_ERROR'] = "Ошибка при обработке:";
?>