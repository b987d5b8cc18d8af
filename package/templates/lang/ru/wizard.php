<?

$MESS ['WZK_MB'] = "Мб";

$MESS ['WZK_STEP1_TITLE'] = "Мастер загрузки и обновления базы данных КЛАДР";
$MESS ['WZK_STEP1_CONTENT'] = "Вас приветствует Мастер загрузки и обновления базы данных КЛАДР.<br /><br />Данный мастер поможет Вам загрузить, обновить, либо удалить информацию базы данных КЛАДР независимо для каждого региона России.<br /><br />Дата обновления: #KLADR_DATE_OF_UPDATE_FORMATED#<br /><br />Нажмите \"Далее\" для выбора опций импорта.";
$MESS ['WZK_STEP1_ERROR1'] = "Ошибка: не установлен модуль Классификатор адресов. Установите модуль и попробуйте еще раз.";
$MESS ['WZK_STEP1_ERROR2'] = "Ошибка: не могу загрузить файл со списком регионов. Возможно, у вас нет доступа к сети, или сервер перегружен.";
$MESS ['WZK_STEP1_ERROR3'] = "Ошибка: сервер не отвечает, либо неверный формат файла со списком регионов.";
$MESS ['WZK_STEP1_ERROR5'] = "Ошибка: файл со списком регионов поврежден или неполон, строка";
$MESS ['WZK_STEP1_UNFINISHED'] = "Загрузка региона начата, но не закончена:";
$MESS ['WZK_STEP1_UNFINISHED_GO_ON'] = "Нажмите \"Далее\", чтобы закончить ее: мастер продолжит с той записи, которую модуль еще не принял.";
$MESS ['WZK_STEP1_BUSY'] = "Мастер сейчас работает со своими файлами по другому запросу (в другой вкладке или окне). Дождитесь его окончания и нажмите \"Далее\" еще раз.";
$MESS ['WZK_STEP1_UNFINISHED_AGAIN'] = "Запуск мастера, начавший ее, прерван: выберите этот регион на следующем шаге, чтобы загрузить его заново.";
$MESS ['WZK_STEP1_ERROR_CONTENT'] = "Нажмите \"Далее\", чтобы попробовать еще раз, либо \"Отмена\", чтобы выйти из мастера.";

$MESS ['WZK_STEP2_TITLE'] = "Выбор действий";
$MESS ['WZK_STEP2_COLUMN1_TITLE'] = "Код";
$MESS ['WZK_STEP2_COLUMN2_TITLE'] = "Название";
$MESS ['WZK_STEP2_COLUMN3_TITLE'] = "Статус";
$MESS ['WZK_STEP2_COLUMN4_TITLE1'] = "Загрузка";
$MESS ['WZK_STEP2_COLUMN4_COMMENT1'] = "Отметить/снять отметку загрузки со всех не загруженных регионов";
$MESS ['WZK_STEP2_COLUMN4_AND'] = "и";
$MESS ['WZK_STEP2_COLUMN4_TITLE2'] = "обновление";
$MESS ['WZK_STEP2_COLUMN4_COMMENT2'] = "Отметить/снять отметку обновления со всех регионов, нуждающихся в обновлении";
$MESS ['WZK_STEP2_COLUMN5_TITLE'] = "Удаление";
$MESS ['WZK_STEP2_COLUMN5_COMMENT'] = "Отметить/снять отметку удаления со всех регионов";
$MESS ['WZK_STEP2_COLUMN6_TITLE'] = "Размер";
$MESS ['WZK_STEP2_STATUS1'] = "Не загружен";
$MESS ['WZK_STEP2_STATUS2'] = "Загружен";
$MESS ['WZK_STEP2_STATUS3'] = "Требуется обновление";
$MESS ['WZK_STEP2_ACTION_LOAD'] = "Загрузить";
$MESS ['WZK_STEP2_ACTION_UPDATE'] = "Обновить";
$MESS ['WZK_STEP2_ACTION_DELETE'] = "Удалить";
$MESS ['WZK_STEP2_WILL_DELETE'] = "Следующие регионы отсутствуют обновлении и будут удалены";
$MESS ['WZK_STEP2_SHORTER_LIST_NOT_LOADED'] = "Внимание! Не загружен список полных наименований типов объектов.";
$MESS ['WZK_STEP2_UPDATE_SHORTER_LIST'] = "Обновить список полных (не сокращенных) наименований типов объектов";
$MESS ['WZK_STEP2_UPDATE_DELETED_REGIONS'] = "Обновить список устаревших названий регионов";
$MESS ['WZK_STEP2_ERROR_NO_ACTIONS'] = "Ошибка: не выбрано ни одного действия.";
$MESS ['WZK_STEP2_ERROR_NO_LIST'] = "Ошибка: не удается прочитать список регионов, подготовленный на первом шаге. Вернитесь к первому шагу.";
$MESS ['WZK_STEP2_BAD_CODE'] = "Неверный код региона";

$MESS ['WZK_STEP5_TITLE'] = "Параметры";
$MESS ['WZK_STEP5_STEP_LENGTH_TITLE'] = "Длительность шага (сек)";
$MESS ['WZK_STEP5_STEP_LENGTH_HINT'] = "Укажите желаемую длительность шага обработки данных. Изменяйте этот параметр, только если уверены, что страница успеет отработать за указанное время.";
$MESS ['WZK_STEP5_STEP_LENGTH_ERROR'] = "Вы должны указать ненулевую длину шага";
$MESS ['WZK_STEP5_STEP_LENGTH_RANGE_ERROR'] = "Длительность шага (сек): целое число секунд от 1 до 3600.";

$MESS ['WZK_STEP3_TITLE'] = "Идет подготовка требуемых файлов.";
$MESS ['WZK_STEP3_LOADING'] = "Идет подготовка";
$MESS ['WZK_STEP3_ERROR_TRY'] = "Попробовать еще раз";
$MESS ['WZK_STEP3_ERROR_ANSWER'] = "Ошибка: неверный ответ сервера:";
$MESS ['WZK_STEP3_ERROR_CONNECTION'] = "Ошибка: связь с сервером прервалась, ответ не получен. Сделанное сохранено: попробуйте еще раз.";
$MESS ['WZK_STEP3_ERROR_TIMEOUT'] = "Ошибка: сервер не ответил за отведенное время (сек):";

$MESS ['WZK_STEP4_TITLE'] = "Идет обработка данных";

$MESS ['WZK_FINALSTEP_TITLE'] = "Работа мастера завершена";
$MESS ['WZK_FINALSTEP_BUTTONTITLE'] = "Готово";
$MESS ['WZK_FINALSTEP_STATISTICS_TITLE'] = "Статистика базы данных модуля";
$MESS ['WZK_FINALSTEP_REGIONS_LOADED'] = "Загружено регионов";
$MESS ['WZK_FINALSTEP_FROM'] = "из";
$MESS ['WZK_FINALSTEP_REGIONS_NEED_TO_UPDATE'] = "Загруженных регионов, нуждающихся в обновлении";
$MESS ['WZK_FINALSTEP_DB_SIZE'] = "Общий объем данных модуля";

$MESS ['WZK_CANCELSTEP_TITLE'] = "Работа мастера прервана";
$MESS ['WZK_CANCELSTEP_BUTTONTITLE'] = "Закрыть";
$MESS ['WZK_CANCELSTEP_CONTENT'] = "Работа мастера была прервана. База данных не была изменена.";
?>