// Stand-in for the CMS's browser helpers that its admin pages carry and the
// wizard's pages use: the request helper CPHttpRequest and the wait indicator
// PShowWaitMessage / PCloseWaitMessage.
//
// CPHttpRequest sends the parameters as a form post. When the response arrives,
// the thread's action receives its text, and then the script fragments of the
// text are run in the page, in their order (text put into the page as markup
// never runs its scripts by itself, and the wizard's request chains go on
// through these fragments).

function CPHttpRequest()
{
	this.threads = {};
	this.lastThread = 0;
}

CPHttpRequest.prototype.InitThread = function()
{
	this.lastThread++;
	var thread = "thread_" + this.lastThread;
	this.threads[thread] = {action: null};
	return thread;
};

CPHttpRequest.prototype.SetAction = function(thread, action)
{
	if (this.threads[thread])
		this.threads[thread].action = action;
};

CPHttpRequest.prototype.Send = function(thread, url, params)
{
	var request = new XMLHttpRequest();
	var self = this;
	request.open("POST", url, true);
	request.setRequestHeader("Content-Type", "application/x-www-form-urlencoded");
	request.onreadystatechange = function()
	{
		if (request.readyState != 4)
			return;
		if (request.status != 200)
		{
			// The chain stops; the page keeps its wait indicator.
			if (window.console)
				console.error("CPHttpRequest: " + url + " answered " + request.status);
			return;
		}
		self.Receive(thread, request.responseText);
	};
	request.send(CPHttpRequest.EncodeParams(params));
};

CPHttpRequest.prototype.Receive = function(thread, text)
{
	var action = this.threads[thread] ? this.threads[thread].action : null;
	delete this.threads[thread];
	if (action)
		action(text);
	CPHttpRequest.RunScripts(text);
};

CPHttpRequest.EncodeParams = function(params)
{
	var pairs = [];
	for (var name in params)
	{
		if (Object.prototype.hasOwnProperty.call(params, name))
			pairs.push(encodeURIComponent(name) + "=" + encodeURIComponent(params[name] === null || params[name] === undefined ? "" : String(params[name])));
	}
	return pairs.join("&");
};

// Inline scripts run in the page's global scope, as a script element of the page would.
CPHttpRequest.RunScripts = function(text)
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
};

// Shows the wait indicator in the element: the page's loading picture (when it
// preloads one in obImageCache and the caller asks for it) and the page's wait
// text (ajaxMessages.wait).
function PShowWaitMessage(id, showImage)
{
	var box = document.getElementById(id);
	if (!box)
		return;
	while (box.firstChild)
		box.removeChild(box.firstChild);
	if (showImage && typeof obImageCache != "undefined" && obImageCache && obImageCache.src)
	{
		var picture = document.createElement("img");
		picture.src = obImageCache.src;
		picture.alt = "";
		picture.className = "standin-wait-picture";
		box.appendChild(picture);
	}
	var wait = (typeof ajaxMessages != "undefined" && ajaxMessages && ajaxMessages.wait) ? ajaxMessages.wait : "...";
	box.appendChild(document.createTextNode(wait));
	box.style.display = "block";
}

// Hides the wait indicator when asked to; its content stays until it is shown again.
function PCloseWaitMessage(id, hide)
{
	var box = document.getElementById(id);
	if (box && hide)
		box.style.display = "none";
}
