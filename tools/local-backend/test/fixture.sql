-- Tables, policies and procedures the conformance tests drive the emulator
-- through; applied after the auth shim to a database of their own.

create table public.notes (
  id bigint generated always as identity primary key,
  owner_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  title text not null,
  body text,
  rank integer,
  tags text[] not null default '{}',
  details jsonb,
  is_public boolean not null default false,
  created_at timestamptz not null default now()
);
alter table public.notes enable row level security;
create policy notes_read on public.notes for select using (is_public or owner_id = auth.uid());
create policy notes_insert on public.notes for insert to authenticated with check (owner_id = auth.uid());
create policy notes_update on public.notes for update to authenticated using (owner_id = auth.uid());
create policy notes_delete on public.notes for delete to authenticated using (owner_id = auth.uid());
grant select on public.notes to anon, authenticated;
grant insert, update, delete on public.notes to authenticated;
alter publication supabase_realtime add table public.notes;

-- Open to everybody's reads; rows with awkward text for the filter grammar.
create table public.words (
  id integer primary key,
  word text,
  score numeric,
  note text
);
grant select on public.words to anon, authenticated;

create table public.handles (
  id uuid primary key references auth.users (id) on delete cascade,
  handle text not null
);
create unique index handles_handle_lower_key on public.handles (lower(handle));
alter table public.handles enable row level security;
create policy handles_read on public.handles for select using (true);
grant select on public.handles to anon, authenticated;

-- Sign-up makes a handle from the metadata, refusing a taken one.
create function public.create_handle() returns trigger
language plpgsql security definer set search_path = public as $$
begin
  if new.raw_user_meta_data ? 'username' then
    insert into public.handles (id, handle) values (new.id, new.raw_user_meta_data ->> 'username');
  end if;
  return new;
end
$$;
create trigger create_handle after insert on auth.users for each row execute function public.create_handle();

create function public.greeting(p_name text) returns text
language sql stable as $$ select 'hello ' || p_name $$;

create function public.nothing_found() returns text
language sql stable as $$ select null::text $$;

create function public.as_document(p_count integer, p_label text default 'n') returns jsonb
language sql stable as $$ select jsonb_build_object(p_label, p_count, 'list', jsonb_build_array(1, 'two', null)) $$;

create function public.word_by_id(p_id integer) returns public.words
language sql stable as $$ select * from public.words where id = p_id $$;

create function public.words_from(p_min integer) returns setof public.words
language sql stable as $$ select * from public.words where id >= p_min order by id $$;

create function public.set_note(p_id integer, p_note text) returns void
language sql security definer set search_path = public as $$ update public.words set note = p_note where id = p_id $$;

create function public.claim_note(p_note_id bigint) returns public.notes
language plpgsql as $$
declare
  result public.notes;
begin
  update public.notes set title = title || ' (claimed)' where id = p_note_id returning * into result;
  if not found then
    raise exception 'Note is no longer available' using detail = 'note ' || p_note_id, hint = 'reload the list';
  end if;
  return result;
end
$$;

create function public.who_am_i() returns uuid
language sql stable as $$ select auth.uid() $$;

grant execute on function public.greeting(text), public.nothing_found(), public.as_document(integer, text),
  public.word_by_id(integer), public.words_from(integer), public.set_note(integer, text), public.who_am_i()
  to anon, authenticated;
grant execute on function public.claim_note(bigint) to authenticated;

-- Published, but readable by nobody: its subscribers get 401 errors.
create table public.ledger (
  id bigint generated always as identity primary key,
  entry text not null
);
alter publication supabase_realtime add table public.ledger;

-- Raises the given SQLSTATE (PTxyz answers HTTP xyz).
create function public.fail_with(p_code text) returns void
language plpgsql as $$
begin
  raise exception using errcode = p_code, message = 'failed with ' || p_code;
end
$$;

create function public.request_headers() returns json
language sql stable as $$ select current_setting('request.headers', true)::json $$;

grant execute on function public.fail_with(text), public.request_headers() to anon, authenticated;
