<?php
// Release data for the wizard's "source" folder, written as the program writes
// it: ";" between fields, double quotes only around a field with ";", a double
// quote, LF or CR (quotes inside doubled), LF after every line, Windows-1251.
// Texts are given in UTF-8.

const FILE_SUFFIXES = array("_kladr.csv", "_street.csv", "_doma.csv", "_altnames.csv");
const MAKER_SITE = "https://kladr-pack.example.org/";

function CsvField($text)
{
    if (strpbrk($text, ";\"\n\r") === false) {
        return $text;
    }
    return "\"" . str_replace("\"", "\"\"", $text) . "\"";
}

function CsvLine($fields)
{
    return implode(";", array_map("CsvField", $fields)) . "\n";
}

function CsvBytes($lines)
{
    $text = "";
    foreach ($lines as $fields) {
        $text .= CsvLine($fields);
    }
    return mb_convert_encoding($text, "Windows-1251", "UTF-8");
}

function RegionFileName($code, $fileIndex)
{
    return "region_" . $code . FILE_SUFFIXES[$fileIndex];
}

class Release
{
    public $updateTime = "1300000000";
    public $requiredVersion = "1.0.0";
    public $messageRu;
    public $messageEn;
    // Each region: code, name, socr, the 13-character code, and its four files as
    // lists of lines (kladr and street are always written; doma and altnames only
    // when they have lines, as the program does).
    public $regions = array();
    public $socrbase = array();
    // null: the release has no non-actual regions and so no deleted_regions.csv.
    public $deletedRegions = null;
    // code => four sizes that the region list states instead of the files' own.
    public $statedSizes = array();

    public function __construct()
    {
        $link = "<a href='" . MAKER_SITE . "'>" . MAKER_SITE . "</a>";
        $this->messageRu = "Для обновления базы данных КЛАДР необходимо обновление модуля Классификатор адресов. Обратитесь по адресу " . $link;
        $this->messageEn = "This database update required newer version of Address classifier module. Please go to " . $link;
    }

    public function AddRegion($code, $name, $socr, $files)
    {
        $this->regions[] = array("code" => $code, "name" => $name, "socr" => $socr,
            "kladr_code" => $code . "00000000000", "files" => $files);
    }

    public function Region($code)
    {
        foreach ($this->regions as $region) {
            if ($region["code"] === $code) {
                return $region;
            }
        }
        throw new RuntimeException("no region $code in the release");
    }

    // Byte sizes of the region's four files, 0 for a file that is not written.
    public function FileSizes($code)
    {
        if (isset($this->statedSizes[$code])) {
            return $this->statedSizes[$code];
        }
        $region = $this->Region($code);
        $sizes = array();
        foreach ($region["files"] as $lines) {
            $sizes[] = strlen(CsvBytes($lines));
        }
        return $sizes;
    }

    public function RegionLine($code)
    {
        $region = $this->Region($code);
        return array_merge(
            array($region["code"], $region["name"], $region["socr"], $region["kladr_code"], "", "", "", "", "0"),
            array_map("strval", $this->FileSizes($code))
        );
    }

    public function RegionListLines()
    {
        $lines = array(array($this->updateTime), array($this->requiredVersion), array($this->messageRu), array($this->messageEn));
        foreach ($this->regions as $region) {
            $lines[] = $this->RegionLine($region["code"]);
        }
        return $lines;
    }

    // name => Windows-1251 bytes of every file the release has.
    public function Files()
    {
        $files = array("regions.csv" => CsvBytes($this->RegionListLines()), "socrbase.csv" => CsvBytes($this->socrbase));
        if ($this->deletedRegions !== null) {
            $files["deleted_regions.csv"] = CsvBytes($this->deletedRegions);
        }
        foreach ($this->regions as $region) {
            foreach ($region["files"] as $index => $lines) {
                if ($index < 2 || count($lines) > 0) {
                    $files[RegionFileName($region["code"], $index)] = CsvBytes($lines);
                }
            }
        }
        return $files;
    }

    // Replaces the content of a "source" folder with the release.
    public function WriteTo($sourceFolder)
    {
        RemoveTree($sourceFolder);
        MakeFolder($sourceFolder);
        foreach ($this->Files() as $name => $bytes) {
            WriteBytes($sourceFolder . "/" . $name, $bytes);
        }
    }
}

// Street, house and changed-code lines of a region; their fields carry what the
// CSV dialect has to get through: Cyrillic, "№" and "ё", the separator, quotes.
function KladrLines($code, $names)
{
    $lines = array();
    foreach ($names as $i => $name) {
        $lines[] = array($name, "г", $code . sprintf("%03d", $i + 1) . "00000000", "10100" . $i, "7701", "", "45286560000", "0");
    }
    return $lines;
}

function StreetLines($code, $names)
{
    $lines = array();
    foreach ($names as $i => $name) {
        $lines[] = array($name, "ул", $code . "000000000" . sprintf("%04d", $i + 1) . "00", "", "", "", "");
    }
    return $lines;
}

function DomaLines($code, $count)
{
    $lines = array();
    for ($i = 1; $i <= $count; $i++) {
        $lines[] = array("Н(1-" . $i . ")", $i % 2 ? "" : "стр. 2", "ДОМ", $code . "00000000000000" . sprintf("%04d", $i), "10100" . $i, "", "", "");
    }
    return $lines;
}

function AltnamesLines($code, $count)
{
    $lines = array();
    for ($i = 1; $i <= $count; $i++) {
        $lines[] = array($code . sprintf("%011d", $i), $code . sprintf("%011d", $i + 100), "3");
    }
    return $lines;
}

// The release most tests use: four regions of different shapes.
//   77: all four files; a street name with the separator, one with quotes.
//   01: a street file without lines (size 0) and no doma or altnames file.
//   50: no doma file, two altnames lines.
//   05: no altnames file.
function StandardRelease()
{
    $release = new Release();
    $release->AddRegion("77", "Москва", "г", array(
        KladrLines("77", array("Зеленоград", "Щербинка", "Троицк")),
        StreetLines("77", array("Тверская", "Ленина; угол Мира", "\"Красная\" площадь", "Ёлочная", "2-я Квесисская №5")),
        DomaLines("77", 3),
        AltnamesLines("77", 1),
    ));
    $release->AddRegion("01", "Адыгея", "Респ", array(
        KladrLines("01", array("Майкоп", "Адыгейск")),
        array(),
        array(),
        array(),
    ));
    $release->AddRegion("50", "Московская", "обл", array(
        KladrLines("50", array("Химки", "Подольск")),
        StreetLines("50", array("Гагарина", "Советская")),
        array(),
        AltnamesLines("50", 2),
    ));
    $release->AddRegion("05", "Дагестан", "Респ", array(
        KladrLines("05", array("Махачкала")),
        StreetLines("05", array("Ярагского")),
        DomaLines("05", 1),
        array(),
    ));
    $release->socrbase = array(
        array("1", "г", "Город", "103"),
        array("1", "обл", "Область", "105"),
        array("3", "р-н", "Район", "301"),
    );
    $release->deletedRegions = array(
        array("98", "Ленинградская", "обл", "9800000000051", "", "", "", "", "51"),
        array("99", "Байконур", "г", "9900000000051", "", "", "", "", "51"),
    );
    return $release;
}
