<?php
// Router of the browser tests' site under PHP's built-in web server:
//   php -d short_open_tag=1 -S 127.0.0.1:PORT -t SITE_FOLDER router.php
// "/" opens the site's wizard at its first step, as the CMS's wizard list does;
// the state folder of the stand-in (session, module data, call records) is not
// served; every other path is a file of the site, served as the built-in server
// serves it (PHP scripts run in their own folder).

$routerPath = rawurldecode(parse_url($_SERVER["REQUEST_URI"], PHP_URL_PATH));
$routerRoot = rtrim($_SERVER["DOCUMENT_ROOT"], "/");

if ($routerPath === "/") {
    $routerWizards = glob($routerRoot . "/bitrix/wizards/zelvo/zkladr.update.*", GLOB_ONLYDIR);
    if (count($routerWizards) != 1) {
        http_response_code(500);
        echo "the site holds no single wizard";
        return true;
    }
    $routerIdentifier = "zelvo:" . basename($routerWizards[0]);
    header("Location: /bitrix/standin/wizard_page.php?wizard=" . rawurlencode($routerIdentifier) . "&restart=1");
    return true;
}

if (strpos($routerPath, "..") !== false || strpos($routerPath, "/bitrix/standin/state") === 0) {
    http_response_code(403);
    echo "forbidden";
    return true;
}

if (!is_file($routerRoot . $routerPath)) {
    http_response_code(404);
    echo "not found: " . htmlspecialchars($routerPath);
    return true;
}
return false;
