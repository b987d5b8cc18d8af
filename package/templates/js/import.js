// Drives the wizard's preparation and processing pages: every response of a
// server script ends with a script that calls Run or Import with the next stage.
// The page defines path, LANG, formID, nextButtonID, sessidParam, runId, the texts
// brokenAnswerMessage, connectionErrorMessage and timeoutErrorMessage, and, for
// the processing, step_length.

var wzkladrErrorStage = 0;
var wzkladrErrorRunner = null;
var wzkladrLastData = null;
var wzkladrLastImportData = null;

// Every complete answer of the server scripts ends with this mark; an answer
// without it (cut short, a server's error page) is shown as an error.
var WZKLADR_ANSWER_END = "<!--wzkladr-answer-end-->";

function WzkladrStage(stage)
{
	// The window's load event passes an event object.
	return (typeof stage == "number" && !isNaN(stage)) ? stage : 0;
}

function WzkladrPercent(data)
{
	var amount = parseFloat(data.AMOUNT);
	if (!(amount > 0))
		return 0;
	return Math.round(parseFloat(data.POS) / amount * 100);
}

// Texts of the data go in as text, never as markup.
function WzkladrAddText(id, text)
{
	document.getElementById(id).appendChild(document.createTextNode(text));
}

function WzkladrAddLineBreak(id)
{
	document.getElementById(id).appendChild(document.createElement("br"));
}

// The request under way; the answer of any other (one the watchdog gave up on)
// is dropped.
var wzkladrRequest = null;

// How long the page waits for an answer: the loader allows itself 600 seconds,
// a portion of the import its step length and a margin for the module's calls.
function WzkladrWatchdogSeconds(runner)
{
	if (runner != "Import")
		return 660;
	var length = (typeof step_length != "undefined") ? parseInt(step_length, 10) : 0;
	if (!(length > 0))
		length = 10;
	return 3 * Math.min(length, 3600) + 60;
}

function WzkladrPageText(text)
{
	return (typeof text == "string") ? text : "";
}

// The page sends its requests itself, by POST, with the session token
// (sessidParam, "name=value") and the run of the wizard (runId): an answer that
// does not come, comes cut short or with another status than 200 is shown with
// the button that tries again, and the scripts of a complete answer run in the
// page in their order.
function WzkladrSend(url, params, runner, stage)
{
	var separator = (typeof sessidParam == "string") ? sessidParam.indexOf("=") : -1;
	if (separator > 0)
		params[sessidParam.substring(0, separator)] = sessidParam.substring(separator + 1);
	if (typeof runId == "string" && runId != "")
		params["RUN_ID"] = runId;

	var seconds = WzkladrWatchdogSeconds(runner);
	var request = new XMLHttpRequest();
	wzkladrRequest = request;
	var failed = function(text)
	{
		if (wzkladrRequest !== request)
			return;
		wzkladrRequest = null;
		PCloseWaitMessage("wait_message", true);
		WzkladrShowError(runner, stage, null, text);
	};
	request.open("POST", url, true);
	request.setRequestHeader("Content-Type", "application/x-www-form-urlencoded");
	request.timeout = seconds * 1000;
	request.onload = function()
	{
		var result = request.responseText;
		if (request.status != 200)
		{
			failed(WzkladrPageText(typeof brokenAnswerMessage == "undefined" ? "" : brokenAnswerMessage) + " HTTP " + request.status + " " + WzkladrPlainText(result));
			return;
		}
		if (typeof result != "string" || result.indexOf(WZKLADR_ANSWER_END) < 0)
		{
			failed(WzkladrPageText(typeof brokenAnswerMessage == "undefined" ? "" : brokenAnswerMessage) + " " + WzkladrPlainText(result));
			return;
		}
		if (wzkladrRequest !== request)
			return;
		wzkladrRequest = null;
		PCloseWaitMessage("wait_message", true);
		document.getElementById("output").innerHTML += result;
		WzkladrRunScripts(result);
	};
	request.onerror = function()
	{
		failed(WzkladrPageText(typeof connectionErrorMessage == "undefined" ? "" : connectionErrorMessage));
	};
	request.ontimeout = function()
	{
		failed(WzkladrPageText(typeof timeoutErrorMessage == "undefined" ? "" : timeoutErrorMessage) + " " + seconds);
	};
	request.send(WzkladrEncodeParams(params));
}

function WzkladrEncodeParams(params)
{
	var pairs = [];
	for (var name in params)
	{
		if (Object.prototype.hasOwnProperty.call(params, name))
			pairs.push(encodeURIComponent(name) + "=" + encodeURIComponent(params[name] === null || params[name] === undefined ? "" : String(params[name])));
	}
	return pairs.join("&");
}

// The inline scripts of an answer run in the page's global scope, in their order,
// as script elements of the page would (markup put into the page never runs them).
function WzkladrRunScripts(text)
{
	var pattern = /<script\b([^>]*)>([\s\S]*?)<\/script\s*>/gi;
	var match;
	var codes = [];
	while ((match = pattern.exec(text)) !== null)
	{
		if (!/\bsrc\s*=/i.test(match[1]) && /\S/.test(match[2]))
			codes.push(match[2]);
	}
	var head = document.getElementsByTagName("head")[0] || document.documentElement;
	for (var i = 0; i < codes.length; i++)
	{
		var script = document.createElement("script");
		script.type = "text/javascript";
		script.text = codes[i];
		head.appendChild(script);
		head.removeChild(script);
	}
}

// Every answer carries the session's token as it is now (a CMS may renew the
// session during a long import): the requests that follow send that one.
function WzkladrSetToken(param)
{
	if (typeof param == "string" && param.indexOf("=") > 0)
		sessidParam = param;
}

function WzkladrPlainText(text)
{
	if (typeof text != "string")
		return "";
	text = text.replace(/<script[\s\S]*?<\/script\s*>/gi, " ").replace(/<[^>]*>/g, " ");
	text = text.replace(/\s+/g, " ").replace(/^ | $/g, "");
	return text.length > 500 ? text.substring(0, 500) + "..." : text;
}

// Shows a failed request, as html from the server or as plain text, with the
// button that runs it again.
function WzkladrShowError(runner, stage, html, text)
{
	wzkladrErrorRunner = runner;
	wzkladrErrorStage = stage;
	document.getElementById("error_message").style.display = "inline";
	var fileMessage = document.getElementById("file_message");
	if (html !== null)
	{
		fileMessage.innerHTML = html;
	}
	else
	{
		fileMessage.innerHTML = "<br />";
		var box = document.createElement("div");
		box.style.color = "red";
		box.appendChild(document.createTextNode(text));
		fileMessage.appendChild(box);
	}
	fileMessage.style.display = "inline";
	document.getElementById("output").style.display = "none";
}

function Run(stage, data)
{
	stage = WzkladrStage(stage);
	PShowWaitMessage("wait_message", true);
	if (stage == 0 || stage == 1)
	{
		if (data)
		{
			wzkladrLastData = data;
			var percent = WzkladrPercent(data);
			jsPB.Update(percent);
			WzkladrAddText("wait_message", percent + "%, " + data.MESSAGE);
		}
		else
		{
			jsPB.Init("progress");
			WzkladrAddText("wait_message", "0%");
		}
	}
	WzkladrSend(path + "/scripts/loader.php", {"STEP": stage, "lang": LANG}, "Run", stage);
}

function Import(stage, data)
{
	stage = WzkladrStage(stage);
	PShowWaitMessage("wait_message", true);
	if (stage == 2 && data)
	{
		wzkladrLastImportData = data;
		var percent = WzkladrPercent(data);
		jsPB.Update(percent);
		WzkladrAddText("wait_message", " " + percent + "% " + data.MESSAGE);
		if (data.MESSAGE2)
		{
			WzkladrAddLineBreak("wait_message");
			WzkladrAddText("wait_message", " " + data.MESSAGE2);
		}
	}
	WzkladrSend(path + "/scripts/import.php", {"STEP_LENGTH": step_length, "STEP": stage, "lang": LANG}, "Import", stage);
}

function RunError(stage, html)
{
	WzkladrShowError("Run", stage, html, null);
}

function ImportError(stage, html)
{
	WzkladrShowError("Import", stage, html, null);
}

// The server script was busy with another request of the wizard: the same
// request goes again a second later, from the position the server keeps.
function RunLater(stage)
{
	window.setTimeout(function() { Run(stage, stage == 1 ? wzkladrLastData : undefined); }, 1000);
}

function ImportLater(stage)
{
	window.setTimeout(function() { Import(stage, stage == 2 ? wzkladrLastImportData : undefined); }, 1000);
}

function RunAgain()
{
	document.getElementById("output").style.display = "";
	document.getElementById("error_message").style.display = "none";
	document.getElementById("file_message").style.display = "none";
	if (wzkladrErrorRunner == "Import")
	{
		// A portion goes on from the position the server saved.
		if (wzkladrErrorStage == 2 && wzkladrLastImportData)
			Import(2, wzkladrLastImportData);
		else
			Import(wzkladrErrorStage);
	}
	else if (wzkladrErrorStage == 1)
	{
		Run(1, wzkladrLastData);
	}
	else
	{
		Run(wzkladrErrorStage);
	}
}

function WzkladrNextButton()
{
	var form = document.forms[formID];
	return form ? form.elements[nextButtonID] : null;
}

function DisableButton()
{
	var button = WzkladrNextButton();
	if (button)
		button.disabled = true;
}

function EnableButton()
{
	var button = WzkladrNextButton();
	if (button)
		button.disabled = false;
}

var jsPB = {
	bInit: false,
	curValue: 0,
	width: 0,

	Init: function(containerId)
	{
		if (this.bInit)
		{
			this.Update(0);
			return;
		}
		var container = document.getElementById(containerId);
		this.width = container.offsetWidth;

		var bar = document.createElement("div");
		bar.id = "pb";
		bar.style.height = container.offsetHeight + "px";
		bar.style.width = this.width + "px";
		bar.style.backgroundColor = "#E0E0E0";

		var indicator = document.createElement("div");
		indicator.id = "pb_indicator";
		indicator.style.height = container.offsetHeight + "px";
		indicator.style.width = "0px";
		indicator.style.backgroundColor = "blue";

		bar.appendChild(indicator);
		container.appendChild(bar);
		this.bInit = true;
	},

	Update: function(percent)
	{
		this.curValue = percent;
		var indicator = document.getElementById("pb_indicator");
		if (indicator)
			indicator.style.width = Math.round(this.width * percent / 100) + "px";
	},

	Remove: function(removeContainer)
	{
		var bar = document.getElementById("pb");
		if (!bar)
			return;
		var container = bar.parentNode;
		if (removeContainer === true)
			container.parentNode.removeChild(container);
		else
			container.removeChild(bar);
		this.bInit = false;
	}
};