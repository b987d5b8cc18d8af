<?php
// The wizard's code templates as they are stored and embedded into the program.
require_once(__DIR__ . "/lib/testing.php");
require_once(__DIR__ . "/lib/wizard_tree.php");
require_once(__DIR__ . "/tools/template_format.php");

// template => language file whose keys it may ask for
const TEMPLATE_MESSAGES = array(
    ".description.php" => ".description.php",
    "wizard.php" => "wizard.php",
    "js/import.js" => null,
    "scripts/loader.php" => "scripts/loader.php",
    "scripts/import.php" => "scripts/import.php",
    "scripts/shared.php" => null,
);

function TemplateBytes($name)
{
    return ReadBytes(TEMPLATES_FOLDER . "/" . $name);
}

function LanguageKeys($language, $file)
{
    preg_match_all("/^\\\$MESS ?\\['([A-Z0-9_]+)'\\] = /m", str_replace("\r\n", "\n", ReadBytes(TEMPLATES_FOLDER . "/lang/$language/$file")), $m);
    return $m[1];
}

TestCase("TemplatesAreStoredWithByteOrderMarkAndCrLf", function () {
    ForEachCase(array_keys(TEMPLATE_MESSAGES), function ($name) {
        CheckEqual(array(), StoredFormProblems(TemplateBytes($name)), $name);
    });
});

TestCase("PhpTemplatesOpenAndCloseAsTheCmsExpects", function () {
    foreach (array(".description.php", "wizard.php", "scripts/loader.php", "scripts/import.php", "scripts/shared.php") as $name) {
        $bytes = TemplateBytes($name);
        CheckEqual(UTF8_BOM . "<?\r\n", substr($bytes, 0, 7), "$name: opens with <? after the byte order mark");
        CheckEqual("\r\n?>", substr($bytes, -4), "$name: ends with ?> on a line of its own");
        CheckEqual(1, substr_count($bytes, "?>"), "$name: one closing tag");
    }
});

TestCase("TemplatesHoldNoTextOfTheirOwn", function () {
    // Every text the wizard shows comes from a language file, so the code is ASCII.
    foreach (array_keys(TEMPLATE_MESSAGES) as $name) {
        $code = substr(TemplateBytes($name), 3);
        Check(preg_match('/[\x80-\xFF]/', $code) === 0, "$name holds a byte above 127");
    }
});

TestCase("PlaceholdersStandWhereTheProgramReplacesThem", function () {
    $identifier = array(".description.php" => 0, "wizard.php" => 0, "js/import.js" => 0, "scripts/loader.php" => 1, "scripts/import.php" => 1);
    ForEachCase($identifier, function ($count, $name) {
        $bytes = SplicedTemplate($name);
        CheckEqual($count, substr_count($bytes, "#KLADR_WIZARD_IDENTIFIER#"), "identifier placeholders");
        CheckEqual(0, substr_count($bytes, "#KLADR_DATE_OF_UPDATE_FORMATED#"), "date placeholders");
        CheckEqual($count, preg_match_all('/#[A-Z_]+#/', $bytes), "placeholders of any name");
    });
    foreach (array("scripts/loader.php", "scripts/import.php") as $name) {
        CheckContains(TemplateBytes($name), "new CWizard(\"#KLADR_WIZARD_IDENTIFIER#\");", "$name opens the wizard by its identifier");
    }
});

TestCase("TheSharedCodeStandsOnceInEachScript", function () {
    foreach (array("wizard.php", "scripts/loader.php", "scripts/import.php") as $name) {
        CheckEqual(1, substr_count(TemplateBytes($name), "\r\n" . SHARED_MARKER), "$name: one line for the shared code");
        $spliced = SplicedTemplate($name);
        CheckEqual(1, substr_count($spliced, "function WzkladrSessionKeys("), "$name: the shared code once");
        CheckEqual(1, substr_count($spliced, "?>"), "$name: one closing tag");
    }
    CheckEqual(0, substr_count(TemplateBytes("scripts/shared.php"), "#KLADR_"), "the shared code has no placeholder");
});

TestCase("EveryMessageKeyOfTheCodeIsInBothLanguages", function () {
    foreach (TEMPLATE_MESSAGES as $name => $languageFile) {
        preg_match_all('/"(WZK_[A-Z0-9_]+)"/', TemplateBytes($name), $m);
        $keys = array_unique($m[1]);
        if ($languageFile === null) {
            CheckEqual(array(), $keys, "$name asks for no message");
            continue;
        }
        Check(count($keys) > 0, "$name asks for messages");
        foreach (array("en", "ru") as $language) {
            $missing = array_values(array_diff($keys, LanguageKeys($language, $languageFile)));
            CheckEqual(array(), $missing, "$name: keys missing from lang/$language/$languageFile");
        }
    }
});

TestCase("StoredFormIsRestoredFromTheEditingForm", function () {
    $cases = array(
        "LF" => array("<?\nx\n?>\n", UTF8_BOM . "<?\r\nx\r\n?>"),
        "CR LF with byte order mark" => array(UTF8_BOM . "<?\r\nx\r\n?>", UTF8_BOM . "<?\r\nx\r\n?>"),
        "trailing line ends" => array("a\r\n\r\n", UTF8_BOM . "a"),
    );
    ForEachCase($cases, function ($case) {
        list($input, $stored) = $case;
        CheckEqual($stored, ToStored($input), "stored form");
        CheckEqual(array(), StoredFormProblems(ToStored($input)), "no problems in the stored form");
        CheckEqual($stored, ToStored(ToEditing($stored)), "round trip");
    });
    CheckEqual(array("no byte order mark at the start", "line ends other than CR LF", "line end after the last line"),
        StoredFormProblems("<?\nx\n"), "problems of an editing form");
});

RunTests();
