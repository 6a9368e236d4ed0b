// The page side of the web shell: posts events by node handle, morphs the page with each new
// render, and follows the server's event stream. No state of the screens lives here.
"use strict";

(function () {
  const root = () => document.getElementById("bry-root");
  let version = Number(document.body.dataset.version || 0);
  let queue = Promise.resolve();

  function fitText(scope) {
    // Shrink-to-fit for elements with a minimum scale factor, as the platform's text does.
    for (const el of scope.querySelectorAll("[data-min-scale]")) {
      el.style.removeProperty("--fit");
      el.style.fontSize = "";
      const min = Number(el.dataset.minScale) || 1;
      if (el.scrollWidth <= el.clientWidth) continue;
      const base = parseFloat(getComputedStyle(el).fontSize);
      let scale = Math.max(min, el.clientWidth / el.scrollWidth);
      el.style.fontSize = base * scale + "px";
    }
  }

  function morph(html, newVersion) {
    if (newVersion !== undefined && newVersion < version) return;
    if (newVersion !== undefined) version = newVersion;
    const current = root();
    if (!current) return;
    Idiomorph.morph(current, html, {
      morphStyle: "outerHTML",
      ignoreActiveValue: true,
      callbacks: {
        // A menu the person opened stays open across renders.
        beforeAttributeUpdated(name, el, kind) {
          return !(name === "open" && el.tagName === "DETAILS" && kind === "remove");
        },
      },
    });
    document.body.dataset.version = String(version);
    fitText(root());
  }

  function showError(text) {
    let bar = document.getElementById("bry-error");
    if (!bar) {
      bar = document.createElement("div");
      bar.id = "bry-error";
      bar.setAttribute("role", "alert");
      document.body.appendChild(bar);
    }
    bar.textContent = text;
    clearTimeout(showError.timer);
    showError.timer = setTimeout(() => bar.remove(), 5000);
  }

  async function handle(response) {
    if (!response.ok) {
      showError(await response.text());
      return;
    }
    const v = Number(response.headers.get("X-Brindlery-Version"));
    morph(await response.text(), v);
  }

  // Events go one at a time, in the order the person caused them.
  function send(event) {
    queue = queue
      .then(() =>
        fetch("/event", {
          method: "POST",
          headers: { "Content-Type": "application/json", "X-Brindlery-Event": "1" },
          body: JSON.stringify(event),
          credentials: "same-origin",
        }).then(handle))
      .catch(() => showError("Le programme ne répond pas."));
    return queue;
  }

  function upload(file) {
    const form = new FormData();
    form.append("file", file, file.name);
    queue = queue
      .then(() =>
        fetch("/upload", {
          method: "POST",
          headers: { "X-Brindlery-Event": "1" },
          body: form,
          credentials: "same-origin",
        }).then(handle))
      .catch(() => showError("Le programme ne répond pas."));
  }

  async function refetch() {
    const response = await fetch("/render", { credentials: "same-origin" });
    if (response.ok) morph(await response.text(), Number(response.headers.get("X-Brindlery-Version")));
  }

  document.addEventListener("click", (e) => {
    const target = e.target.closest("[data-h], [data-dismiss], [data-export]");
    if (!target || target.disabled) return;
    // A click on a menu's label opens it here: the handle found is the menu's own, not a control.
    const summary = e.target.closest("summary");
    if (summary && !summary.contains(target)) return;
    if (target.matches("[data-export]")) {
      // The browser downloads the file; the exporter then reports it saved.
      setTimeout(() => send({ kind: "export", value: true }), 0);
      return;
    }
    if (target.matches("[data-dismiss]")) {
      e.preventDefault();
      send({ kind: "dismiss" });
      return;
    }
    const h = target.dataset.h;
    if (target.matches("input, select, textarea, label")) return;
    if (target.tagName === "SUMMARY") return;  // opening a menu is local
    e.preventDefault();
    if (target.dataset.option !== undefined) send({ kind: "pick", handle: h, value: Number(target.dataset.option) });
    else if (target.dataset.value !== undefined) send({ kind: "value", handle: h, value: Number(target.dataset.value) });
    else if (target.dataset.refresh !== undefined) send({ kind: "refresh", handle: h });
    else {
      send({ kind: "tap", handle: h });
      const menu = target.closest("details.menu");
      if (menu) menu.open = false;
    }
  });

  const editTimers = new Map();
  document.addEventListener("input", (e) => {
    const el = e.target;
    if (!el.dataset || !el.dataset.h) return;
    if (el.matches("input.field, textarea.field")) {
      clearTimeout(editTimers.get(el.dataset.h));
      editTimers.set(el.dataset.h, setTimeout(() => send({ kind: "edit", handle: el.dataset.h, value: el.value }), 120));
    }
  });

  document.addEventListener("change", (e) => {
    const el = e.target;
    if (el.matches("[data-upload]")) {
      if (el.files && el.files[0]) upload(el.files[0]);
      return;
    }
    if (!el.dataset || !el.dataset.h) return;
    if (el.type === "checkbox") send({ kind: "toggle", handle: el.dataset.h, value: el.checked });
    else if (el.tagName === "SELECT" && el.value !== "") send({ kind: "pick", handle: el.dataset.h, value: Number(el.value) });
    else if (el.type === "range") send({ kind: "value", handle: el.dataset.h, value: Number(el.value) });
  });

  document.addEventListener("keydown", (e) => {
    const el = e.target;
    if (e.key === "Enter" && el.matches("input.field[data-submit]")) {
      e.preventDefault();
      const h = el.dataset.h;
      clearTimeout(editTimers.get(h));
      send({ kind: "edit", handle: h, value: el.value }).then(() => send({ kind: "submit", handle: h }));
    } else if (e.key === "Escape") {
      const top = document.querySelector(".layer:not(.base):last-of-type");
      if (top && !top.hasAttribute("data-no-dismiss")) send({ kind: "dismiss" });
    }
  });

  document.addEventListener("visibilitychange", () => {
    send({ kind: "visibility", value: document.visibilityState === "visible" ? "visible" : "hidden" });
  });

  function listen() {
    const stream = new EventSource("/events");
    stream.addEventListener("render", (e) => {
      if (Number(e.data) > version) refetch();
    });
    stream.onerror = () => {
      stream.close();
      setTimeout(listen, 1000);
    };
  }

  fitText(document);
  listen();
})();
