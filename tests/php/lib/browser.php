<?php
// What the browser does with the wizard's pages and the scripts' responses:
// the script fragments of a response are read as a list of calls (the small
// part of JavaScript they use: calls with numbers, strings in quotes, objects
// of strings, true and false), and the chain of requests is driven from them.

// Contents of every <script> element without src.
function ScriptFragments($html)
{
    preg_match_all('#<script type="text/javascript">(.*?)</script>#s', $html, $matches);
    return $matches[1];
}

// The calls of all script fragments of $html: each array("name" => "jsPB.Update", "args" => [...]).
// The session token that every answer carries (WzkladrSetToken) is not among
// them: AnswerTokens reads it.
function ScriptCalls($html)
{
    return array_values(array_filter(AllScriptCalls($html), function ($call) {
        return $call["name"] != "WzkladrSetToken";
    }));
}

function AllScriptCalls($html)
{
    $calls = array();
    foreach (ScriptFragments($html) as $code) {
        $parser = new ScriptParser($code);
        $calls = array_merge($calls, $parser->Statements());
    }
    return $calls;
}

// The session tokens ("name=value") an answer hands to the page, in order.
function AnswerTokens($html)
{
    $tokens = array();
    foreach (AllScriptCalls($html) as $call) {
        if ($call["name"] == "WzkladrSetToken") {
            $tokens[] = $call["args"][0];
        }
    }
    return $tokens;
}

// The mark that ends every complete answer of the server scripts.
const ANSWER_END = "<!--wzkladr-answer-end-->";

// The part of the HTML outside the script fragments and the answer's end mark.
function HtmlWithoutScripts($html)
{
    return str_replace(ANSWER_END, "", preg_replace('#<script type="text/javascript">.*?</script>#s', "", $html));
}

// The page's session token as the browser script sends it: array(name => value).
function SessionTokenParameter($variables)
{
    if (!isset($variables["sessidParam"])) {
        Fail("the page carries no session token");
    }
    list($name, $value) = explode("=", $variables["sessidParam"], 2);
    return array($name => $value);
}

class ScriptParser
{
    private $code;
    private $pos = 0;

    public function __construct($code)
    {
        $this->code = $code;
    }

    public function Statements()
    {
        $calls = array();
        while ($this->SkipSpace() < strlen($this->code)) {
            $calls[] = $this->Call();
            $this->SkipSpace();
            $this->Expect(";");
        }
        return $calls;
    }

    private function Call()
    {
        $name = $this->Name();
        while ($this->Peek() == ".") {
            $this->pos++;
            $name .= "." . $this->Name();
        }
        $this->Expect("(");
        $args = array();
        if ($this->Peek() != ")") {
            $args[] = $this->Value();
            while ($this->Peek() == ",") {
                $this->pos++;
                $args[] = $this->Value();
            }
        }
        $this->Expect(")");
        return array("name" => $name, "args" => $args);
    }

    private function Value()
    {
        $char = $this->Peek();
        if ($char == "'" || $char == "\"") {
            return $this->StringLiteral();
        }
        if ($char == "{") {
            return $this->ObjectLiteral();
        }
        if (preg_match('/\G-?[0-9]+(\.[0-9]+)?/', $this->code, $m, 0, $this->pos)) {
            $this->pos += strlen($m[0]);
            return $m[0] + 0;
        }
        $name = $this->Name();
        if ($name == "true" || $name == "false") {
            return $name == "true";
        }
        $this->Error("a value");
    }

    private function ObjectLiteral()
    {
        $this->Expect("{");
        $object = array();
        while ($this->Peek() != "}") {
            $key = ($this->Peek() == "'" || $this->Peek() == "\"") ? $this->StringLiteral() : $this->Name();
            $this->Expect(":");
            $object[$key] = $this->Value();
            if ($this->Peek() == ",") {
                $this->pos++;
            }
        }
        $this->Expect("}");
        return $object;
    }

    // A string in quotes; a quote of its kind, a line end or the end of the code
    // inside it (a fault of the escaping) is an error.
    private function StringLiteral()
    {
        $quote = $this->code[$this->pos++];
        $text = "";
        $escapes = array("n" => "\n", "r" => "\r", "t" => "\t");
        while (true) {
            if ($this->pos >= strlen($this->code)) {
                $this->Error("the end of a string");
            }
            $char = $this->code[$this->pos++];
            if ($char == $quote) {
                return $text;
            }
            if ($char == "\n" || $char == "\r") {
                $this->Error("no line end inside a string");
            }
            if ($char == "\\") {
                $next = $this->code[$this->pos++];
                $text .= isset($escapes[$next]) ? $escapes[$next] : $next;
            } else {
                $text .= $char;
            }
        }
    }

    private function Name()
    {
        $this->SkipSpace();
        if (!preg_match('/\G[A-Za-z_$][A-Za-z0-9_$]*/', $this->code, $m, 0, $this->pos)) {
            $this->Error("a name");
        }
        $this->pos += strlen($m[0]);
        return $m[0];
    }

    private function SkipSpace()
    {
        while ($this->pos < strlen($this->code) && ctype_space($this->code[$this->pos])) {
            $this->pos++;
        }
        return $this->pos;
    }

    private function Peek()
    {
        $this->SkipSpace();
        return $this->pos < strlen($this->code) ? $this->code[$this->pos] : "";
    }

    private function Expect($char)
    {
        if ($this->Peek() !== $char) {
            $this->Error("\"$char\"");
        }
        $this->pos++;
    }

    private function Error($expected)
    {
        Fail("script fragment: expected $expected at " . $this->pos . " in " . Show($this->code));
    }
}

// Page variables that a wizard page's script sets: var name = 'text';
function PageVariables($html)
{
    $variables = array();
    foreach (ScriptFragments($html) as $code) {
        preg_match_all("/^var (\\w+) = '((?:[^'\\\\]|\\\\.)*)';/m", $code, $matches, PREG_SET_ORDER);
        foreach ($matches as $match) {
            $parser = new ScriptParser("f('" . $match[2] . "');");
            $calls = $parser->Statements();
            $variables[$match[1]] = $calls[0]["args"][0];
        }
    }
    return $variables;
}

// One request of a chain and what came of it.
class ChainStep
{
    public $stage;
    public $response;
    public $calls;
    public $progress;   // the progress object sent with the request, or null

    public function CallNames()
    {
        return array_map(function ($call) {
            return $call["name"];
        }, $this->calls);
    }

    public function Html()
    {
        return HtmlWithoutScripts($this->response);
    }
}

// How a chain ended: "enabled" (the Next button was enabled), "error" (RunError
// or ImportError), "broken" (an answer without its end mark, which the page shows
// as an error) or "stopped" (a response named no further stage).
class Chain
{
    public $steps = array();
    public $end = "stopped";
    public $errorStage = null;
    public $errorHtml = null;

    public function Stages()
    {
        return array_map(function ($step) {
            return $step->stage;
        }, $this->steps);
    }

    public function Last()
    {
        return end($this->steps);
    }

    public function Output()
    {
        $html = "";
        foreach ($this->steps as $step) {
            $html .= $step->Html();
        }
        return $html;
    }
}

// Drives the preparation ("loader", started by Run) or the processing ("import",
// started by Import) as the browser script does, from the page variables of the
// wizard page that starts it, beginning at $stage with $progress.
function RunChain($site, $page, $stage = 0, $progress = null, $maxRequests = 300)
{
    $variables = PageVariables($page["content"]);
    $isImport = isset($variables["step_length"]);
    $script = $variables["path"] . "/scripts/" . ($isImport ? "import" : "loader") . ".php";
    $starter = $isImport ? "Import" : "Run";

    $chain = new Chain();
    while (count($chain->steps) < $maxRequests) {
        $parameters = array("STEP" => $stage, "lang" => $variables["LANG"]);
        if ($isImport) {
            $parameters["STEP_LENGTH"] = $variables["step_length"];
        }
        $step = new ChainStep();
        $step->stage = $stage;
        $step->progress = $progress;
        if (isset($variables["runId"]) && $variables["runId"] !== "") {
            $parameters["RUN_ID"] = $variables["runId"];
        }
        $step->response = $site->Request($script, array(), $parameters + SessionTokenParameter($variables));
        $step->calls = ScriptCalls($step->response);
        $chain->steps[] = $step;
        if (strpos($step->response, ANSWER_END) === false) {
            $chain->end = "broken";
            return $chain;
        }
        // Every complete answer hands the page the session's token, first of all
        // its scripts; the page sends that one from then on.
        $tokens = AnswerTokens($step->response);
        $fragments = ScriptFragments($step->response);
        if (count($tokens) != 1 || strpos($fragments[0], "WzkladrSetToken(") !== 0) {
            Fail("stage $stage: the answer does not begin by handing over the session token: " . Show($step->response));
        }
        $variables["sessidParam"] = $tokens[0];

        $next = null;
        foreach ($step->calls as $call) {
            if ($call["name"] == $starter && $next === null) {
                $next = $call["args"];
            } elseif ($call["name"] == $starter . "Later" && $next === null) {
                // Busy: the page sends the same request again, with the same progress.
                $next = array($call["args"][0], $progress);
            } elseif ($call["name"] == "RunError" || $call["name"] == "ImportError") {
                $chain->end = "error";
                $chain->errorStage = $call["args"][0];
                $chain->errorHtml = $call["args"][1];
            } elseif ($call["name"] == "EnableButton") {
                $chain->end = "enabled";
            }
        }
        if ($chain->end != "stopped" || $next === null) {
            return $chain;
        }
        $stage = $next[0];
        $progress = isset($next[1]) ? $next[1] : null;
    }
    Fail("the chain did not end within $maxRequests requests");
}
