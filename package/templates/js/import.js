// Drives the wizard's preparation and processing pages: every response of a
// server script ends with a script that calls Run or Import with the next stage.
// The page defines path, LANG, formID, nextButtonID and, for the processing, step_length.

var wzkladrErrorStage = 0;
var wzkladrLastData = null;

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

function WzkladrSend(url, params)
{
	var request = new CPHttpRequest();
	var thread = request.InitThread();
	request.SetAction(thread, function(result)
	{
		document.getElementById("output").innerHTML += result;
		PCloseWaitMessage("wait_message", true);
	});
	request.Send(thread, url, params);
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
	WzkladrSend(path + "/scripts/loader.php", {"STEP": stage, "lang": LANG});
}

function Import(stage, data)
{
	stage = WzkladrStage(stage);
	PShowWaitMessage("wait_message", true);
	if (stage == 2 && data)
	{
		var percent = WzkladrPercent(data);
		jsPB.Update(percent);
		WzkladrAddText("wait_message", " " + percent + "% " + data.MESSAGE);
		if (data.MESSAGE2)
		{
			WzkladrAddLineBreak("wait_message");
			WzkladrAddText("wait_message", " " + data.MESSAGE2);
		}
	}
	WzkladrSend(path + "/scripts/import.php", {"STEP_LENGTH": step_length, "STEP": stage, "lang": LANG});
}

function RunError(stage, html)
{
	wzkladrErrorStage = stage;
	document.getElementById("error_message").style.display = "inline";
	var fileMessage = document.getElementById("file_message");
	fileMessage.innerHTML = html;
	fileMessage.style.display = "inline";
	document.getElementById("output").style.display = "none";
}

function RunAgain()
{
	document.getElementById("output").style.display = "";
	document.getElementById("error_message").style.display = "none";
	document.getElementById("file_message").style.display = "none";
	if (wzkladrErrorStage == 1)
		Run(1, wzkladrLastData);
	else
		Run(wzkladrErrorStage);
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