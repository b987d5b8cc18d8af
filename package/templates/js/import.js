// Drives the wizard's preparation and processing pages: every response of a
// server script ends with a script that calls Run or Import with the next stage.
// The page defines path, LANG, formID, nextButtonID, sessidParam, brokenAnswerMessage
// and, for the processing, step_length.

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

// The page's session token (sessidParam, "name=value") goes with every request.
function WzkladrSend(url, params, runner, stage)
{
	var separator = (typeof sessidParam == "string") ? sessidParam.indexOf("=") : -1;
	if (separator > 0)
		params[sessidParam.substring(0, separator)] = sessidParam.substring(separator + 1);
	var request = new CPHttpRequest();
	var thread = request.InitThread();
	request.SetAction(thread, function(result)
	{
		PCloseWaitMessage("wait_message", true);
		if (typeof result != "string" || result.indexOf(WZKLADR_ANSWER_END) < 0)
		{
			var message = (typeof brokenAnswerMessage == "string") ? brokenAnswerMessage : "";
			WzkladrShowError(runner, stage, null, message + " " + WzkladrPlainText(result));
			return;
		}
		document.getElementById("output").innerHTML += result;
	});
	request.Send(thread, url, params);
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