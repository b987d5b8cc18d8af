<?php
// Stand-in for the CMS's CSV reader. The whole file is held in memory and read
// line by line from a byte position, which a caller can save and restore.
// Its defaults are deliberately unusable, so that a caller has to say how the
// file is laid out.

class CCSVData
{
    public $sFileName = "";
    public $sContent = "";
    public $iFileLength = 0;
    public $iCurPos = 0;
    public $cFieldsType = "F";
    public $cDelimiter = ",";
    public $bFirstHeader = true;
    public $bFirstHeaderRead = false;

    public function __construct($fieldsType = "F", $firstHeader = true)
    {
        $this->cFieldsType = $fieldsType;
        $this->bFirstHeader = $firstHeader;
    }

    public function LoadFile($fileName)
    {
        $this->sFileName = $fileName;
        $content = is_file($fileName) ? file_get_contents($fileName) : false;
        $this->sContent = ($content === false) ? "" : $content;
        $this->iFileLength = strlen($this->sContent);
        $this->iCurPos = 0;
        $this->bFirstHeaderRead = false;
    }

    // "R": fields separated by a delimiter; "F": fixed widths, which the wizard does not use.
    public function SetFieldsType($fieldsType = "R")
    {
        $this->cFieldsType = ($fieldsType == "F") ? "F" : "R";
    }

    public function SetFirstHeader($firstHeader = false)
    {
        $this->bFirstHeader = $firstHeader;
    }

    public function SetDelimiter($delimiter = ";")
    {
        $this->cDelimiter = (strlen($delimiter) > 1) ? substr($delimiter, 0, 1) : $delimiter;
    }

    public function SetPos($position = 0)
    {
        $position = intval($position);
        $this->iCurPos = max(0, min($position, $this->iFileLength));
        if ($this->iCurPos > 0) {
            $this->bFirstHeaderRead = true;
        }
    }

    public function GetPos()
    {
        return $this->iCurPos;
    }

    // The next line's fields, or false at the end of the file.
    public function Fetch()
    {
        if ($this->cFieldsType != "R") {
            throw new LogicException("CCSVData stand-in: only delimited fields (\"R\") are supported");
        }
        if ($this->bFirstHeader && !$this->bFirstHeaderRead) {
            $this->bFirstHeaderRead = true;
            if ($this->ReadLine() === false) {
                return false;
            }
        }
        return $this->ReadLine();
    }

    // One line: fields split at the delimiter; a field in double quotes may hold the
    // delimiter, line ends and doubled quotes. The line ends with LF, CR LF or the file's end.
    private function ReadLine()
    {
        if ($this->iCurPos >= $this->iFileLength) {
            return false;
        }
        $fields = array();
        $field = "";
        $quoted = false;
        $pos = $this->iCurPos;
        $content = $this->sContent;
        $length = $this->iFileLength;
        while ($pos < $length) {
            $char = $content[$pos];
            if ($quoted) {
                if ($char == "\"") {
                    if ($pos + 1 < $length && $content[$pos + 1] == "\"") {
                        $field .= "\"";
                        $pos += 2;
                        continue;
                    }
                    $quoted = false;
                } else {
                    $field .= $char;
                }
                $pos++;
                continue;
            }
            if ($char == "\"" && $field === "") {
                $quoted = true;
            } elseif ($char == $this->cDelimiter) {
                $fields[] = $field;
                $field = "";
            } elseif ($char == "\n") {
                $pos++;
                break;
            } elseif ($char == "\r" && $pos + 1 < $length && $content[$pos + 1] == "\n") {
                $pos += 2;
                break;
            } else {
                $field .= $char;
            }
            $pos++;
        }
        $fields[] = $field;
        $this->iCurPos = $pos;
        return $fields;
    }
}
