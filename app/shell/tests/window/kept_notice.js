// The start after a kill: the home screen tells of the session it stored; × hides it.
const notice = await until("the recovered notice", () => document.querySelector('[data-testid="recovered-notice"]'));
const texts = [...notice.querySelectorAll("p")].map((p) => p.textContent);
button("×", notice).click();
await until("the notice gone", () => !notice.isConnected);
return { recovered: texts };
